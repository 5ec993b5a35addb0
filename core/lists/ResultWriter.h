#pragma once
#include "core/base/DescribedError.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <string>

class ListStore;

// Raised when the result file cannot be opened, written or put in place; its
// text is the description the error report shows.
class ResultWriteError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// Writes a result list to a file, in one of two formats:
// - Lines: every entry in list order, each followed by CR LF (the last one
//   too), as UTF-8 without a mark. An empty list gives an empty file.
// - CsvWithOrigins: comma-separated values as RFC 4180 has them, in UTF-8
//   with a byte-order mark (so that spreadsheet programs take it for
//   UTF-8): the row "File,Line,Text", then one row an entry in list order,
//   its source, its line number and its text (source and line empty when
//   the origin is not known). A field that holds a comma, a quote, CR or LF
//   is quoted, its quotes doubled; every row ends with CR LF.
// In both, an entry's text is its bytes as the list keeps them, except that
// a lone surrogate, which UTF-8 cannot hold, is written as "?" (in a
// source's name too).
//
// The text goes to a temporary file beside the target, which replaces the
// target only at commit(): the target holds its whole new content or stays
// exactly as it was. A writer destroyed before commit() leaves no trace.
class ResultWriter {
public:
    static constexpr size_t DefaultBufferBytes = 1 << 20;

    enum class Format { Lines, CsvWithOrigins };

    explicit ResultWriter(const QString &path, size_t bufferBytes = DefaultBufferBytes)
        : ResultWriter(path, Format::Lines, bufferBytes)
    {
    }
    ResultWriter(const QString &path, Format format, size_t bufferBytes = DefaultBufferBytes);
    ~ResultWriter();
    ResultWriter(const ResultWriter &) = delete;
    ResultWriter &operator=(const ResultWriter &) = delete;

    // Creates the temporary file (and, for CSV, writes the mark and the
    // header row). Throws ResultWriteError.
    void open();
    // Writes the entries from the 0-based index `from` on, until all are
    // written or about `budgetMs` milliseconds have passed, and hands what
    // it wrote to the file. Writes at least one entry when any is left.
    // Returns the index of the first entry not yet written. Throws
    // ResultWriteError.
    qsizetype writeSome(const ListStore &list, qsizetype from, qint64 budgetMs);
    // Closes the file and puts it in the target's place. Throws ResultWriteError.
    void commit();
    // Bytes handed to the file so far.
    qint64 written() const { return written_; }

    // Fault points (FaultPoints.h): a write of a block (WriteBlock) or the
    // commit (CommitSave) fails as a full disk would.

private:
    void appendEntry(QByteArrayView entry);
    void appendCsvRow(const ListStore &list, qsizetype index);
    void flush();

    QSaveFile file_;
    std::string buffer_;
    size_t bufferBytes_;
    Format format_;
    QString lastSource_;       // the source of the last CSV row written
    std::string sourceField_;  // that source as its CSV field, with the comma after it
    qint64 written_ = 0;
};
