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

// Writes a result list to a file: every entry in list order, each followed
// by CR LF (the last one too), as UTF-8 without a mark; a lone surrogate,
// which UTF-8 cannot hold, is written as "?". An empty list gives an empty
// file.
//
// The text goes to a temporary file beside the target, which replaces the
// target only at commit(): the target holds its whole new content or stays
// exactly as it was. A writer destroyed before commit() leaves no trace.
class ResultWriter {
public:
    static constexpr size_t DefaultBufferBytes = 1 << 20;

    explicit ResultWriter(const QString &path, size_t bufferBytes = DefaultBufferBytes);
    ~ResultWriter();
    ResultWriter(const ResultWriter &) = delete;
    ResultWriter &operator=(const ResultWriter &) = delete;

    // Creates the temporary file. Throws ResultWriteError.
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
    void flush();

    QSaveFile file_;
    std::string buffer_;
    size_t bufferBytes_;
    qint64 written_ = 0;
};
