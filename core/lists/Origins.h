#pragma once
#include "core/base/GrowBuffer.h"
#include "core/base/LineNumbers.h"
#include "core/reading/FileStamp.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// Where each entry of a list came from: its source (a file's path, and for
// a line of an archive's member the member's chain inside it) and its line
// number there (the line feeds before the line in the file's text,
// plus one, as grep -n counts). Four bytes an entry and one record for each
// run of entries from one source; a list that never records an origin
// costs nothing. Rows are 0-based and follow the entries of the list that
// owns this, which calls the matching operation for each of its changes.
class Origins {
public:
    struct Origin {
        // The file on disk (an archive's, for a line of one of its
        // members): what "Open File" opens. Empty when not known.
        QString source;
        // The member of the archive `source` the line is in, outermost
        // first ({"logs/inner.zip", "app.log"}: app.log inside inner.zip
        // inside the archive); empty for a plain file. Kept apart from the
        // path, as a file's name may hold '!'.
        QStringList members;
        std::optional<LineNumber> line; // none when not known
        // The file as it was read (the archive's, for a member); not
        // known when not told.
        FileStamp stamp;

        // The source as shown: the path, or "ARCHIVE!MEMBER!INNER".
        QString shownSource() const { return shownSource(source, members); }
        static QString shownSource(const QString &path, const QStringList &members);
        // "SOURCE:LINE" as the result menu shows it; "" when not known.
        QString shown() const;
    };

    bool active() const { return !runs_.empty(); }
    // The source of the origins recorded from now on: a file, or one of
    // the members of the archive at `path`. It takes memory only once an
    // origin is recorded from it, so that members without lines cost none.
    // A source without members begins a file.
    void beginSource(const QString &path, const QStringList &members = {});
    // What the file begun last was when it was read: one record a source
    // (the file, or each of its members), nothing a line.
    void stampSource(const FileStamp &stamp);
    // The line numbers' pages are prepared ahead of the writer
    // (GrowBuffer::prepareAhead).
    void prepareAhead() { lines_.prepareAhead(); }
    // Records the origin of the entry at `row` (the list's count before it
    // was appended). False when memory is refused; nothing is recorded then.
    bool tryRecord(qsizetype row, LineNumber line);
    // An entry appended without an origin, once some entry has one.
    bool tryRecordUnknown(qsizetype row);
    Origin at(qsizetype row) const;

    // The sources named so far, by index, as shown (Origin::shownSource).
    QStringList shownSources() const;
    // The source of a row that has none known, in rowKeys().
    static constexpr quint32 UnknownSource = 0xFFFFFFFFu;
    // For each of the first `rows` rows in order, in one pass: the index of
    // its source in shownSources() (UnknownSource when not known) and its line
    // number (0 when not known).
    void rowKeys(qsizetype rows, std::vector<quint32> &source, std::vector<quint64> &line) const;
    // The origins of the rows order[0], order[1], ... as rows 0, 1, ...: the
    // origins of a list whose entries were put in that order. Throws
    // std::bad_alloc when memory is refused.
    Origins reordered(const std::vector<qsizetype> &order) const;

    void truncate(qsizetype rows);
    void removeAt(qsizetype row);
    void clear();
    void copyFrom(const Origins &other);

    // Keeps, in one pass over the rows in order, the origins of the rows a
    // list keeps: keep(i) for each kept row, then finish().
    class Compaction {
    public:
        explicit Compaction(Origins &o) : o_(o) {}
        void keep(qsizetype row);
        void finish();

    private:
        Origins &o_;
        std::vector<size_t> newRuns_; // index of the old run of each new run
        std::vector<quint64> newFirst_;
        size_t run_ = 0;
        qsizetype kept_ = 0;
    };

private:
    static constexpr quint32 NoSource = UnknownSource;
    static constexpr quint32 PendingSource = 0xFFFFFFFEu; // begun, no origin recorded from it yet
    struct Source {
        QString path;
        QStringList members;
        FileStamp stamp;
    };
    // Makes the pending source current; false when memory is refused.
    bool takePending();
    struct Run {
        quint64 firstRow;
        quint32 source;   // index into sources_, or NoSource
        quint32 lineHigh; // the high 32 bits of the line numbers of the run
    };
    bool tryRecordAs(qsizetype row, quint32 source, quint64 line);
    quint32 *lines() { return reinterpret_cast<quint32 *>(lines_.data()); }
    const quint32 *lines() const { return reinterpret_cast<const quint32 *>(lines_.data()); }
    // Drops runs left without rows below `rows`.
    void dropEmptyRuns(qsizetype rows);

    GrowBuffer lines_; // the low 32 bits of each entry's line number
    std::vector<Run> runs_;
    std::vector<Source> sources_;
    Source pending_;
    size_t fileSources_ = 0; // index of the first source of the file begun last
    quint32 current_ = NoSource;
    size_t sourceBytes_ = 0; // roughly what sources_ holds, asked of the memory guard as it grows
};
