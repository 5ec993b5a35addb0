#pragma once
#include "core/reading/FileStamp.h"
#include "core/reading/SourceReader.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ChunkSink;

// The lines of one source file by number, for showing the file around a
// line without holding it. The text is the text a run reads (SourceReader:
// every encoding and compression), cut at line feeds and numbered as the
// run numbers lines, carriage returns deleted; a file that gives no bytes is
// one line, "empty file", as it is to a run.
//
// A scan on a thread of its own reads the file once, recording where each
// group of GroupLines lines begins (a checkpoint: the offset in the decoded
// text) and keeping the text of the groups around the line asked for first.
// The other lines are read when asked for, a group at a time, into a cache
// of at most CacheBytes: a plain UTF-8 file from its checkpoint on (its text
// is its bytes, the mark aside), any other file (compressed, UTF-16) decoded
// again from its start to the group, since its text cannot be entered in
// the middle, a few groups kept each time. Nothing holds the whole text.
//
// The owner's thread asks; the scan only records. lineCount() grows as the
// scan goes on, a group at a time.
class LineIndex {
public:
    static constexpr quint64 GroupLines = 1024;
    // A line's text is kept to this many bytes; a longer one is shown cut,
    // with an ellipsis.
    static constexpr size_t LineBytes = 4000;
    static constexpr size_t CacheBytes = size_t(32) << 20;
    // Groups before and after the one asked for that a decoding from the
    // start keeps.
    static constexpr quint64 GroupsAround = 4;

    // The file at `path`, or the member `members` of the archive there
    // (outermost first; see SourceReader::readMember).
    explicit LineIndex(QString path, QStringList members = {});
    // Stops the scan.
    ~LineIndex();
    LineIndex(const LineIndex &) = delete;
    LineIndex &operator=(const LineIndex &) = delete;

    enum class Opened { Missing, Ready };
    // Opens the file as a run would and, when it is there, starts the scan,
    // which keeps the lines around `first` as it passes them. Throws
    // SourceError when the file cannot be read (SourceReader::read says
    // which). Called once.
    Opened open(quint64 first);
    // The file as it was when open() looked.
    FileStamp stamp() const { return stamp_; }

    // Lines whose text can be had now: the whole groups scanned so far, and
    // every line once the scan is over.
    quint64 lineCount() const { return known_.load(); }
    bool scanDone() const { return done_.load(); }
    // Why the scan ended before the file's end (it could not be read any
    // further); empty while it goes on and when it read the whole file.
    QString scanFailure() const;

    // Line n, 1 <= n <= lineCount(): its text in the lists' byte form
    // (Wtf8.h), at most LineBytes of it (cut at a character's start), and
    // whether it was cut. A line that can no longer be read (the file became
    // shorter) is empty.
    struct Line {
        QByteArray bytes;
        bool cut = false;
    };
    Line line(quint64 n);
    // The same as text, an ellipsis after a cut line.
    QString text(quint64 n);

    // The file's text as a run reads it. The one place this reads a
    // source's text: a source that is not a plain file is opened here.
    static SourceReader::Status readText(const QString &path, const QStringList &members, SourceReader &reader,
                                         ChunkSink &sink);

private:
    struct Group {
        std::vector<Line> lines;
        size_t bytes = 0;
        std::list<quint64>::iterator used; // place in lru_
    };
    void scan(quint64 first);
    // Reads group g (0-based) and those around it from the file into the cache.
    void fetch(quint64 g);
    void fetchPlain(quint64 g);
    void fetchDecoding(quint64 g);
    // Puts the lines of groups [from, from + k) of `lines` (numbered from
    // from * GroupLines + 1) into the cache, under lock_.
    void cacheGroups(quint64 from, std::vector<Line> &lines, bool lastIsEnd);
    void cacheGroup(quint64 g, std::vector<Line> lines);

    const QString path_;
    const QStringList members_;
    FileStamp stamp_;
    SourceEncoding encoding_ = SourceEncoding::Utf8;
    bool compressed_ = false;
    bool emptyFile_ = false;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<quint64> known_{0};
    std::atomic<bool> done_{false};

    mutable std::mutex lock_; // what follows, shared with the scan
    std::vector<quint64> starts_; // the decoded offset of each group's first line
    quint64 end_ = 0;             // the decoded text's length, once the scan is done
    quint64 total_ = 0;           // lines, once the scan is done
    QString failure_;
    std::map<quint64, Group> cache_;
    std::list<quint64> lru_; // groups cached, most recently used first
    size_t cached_ = 0;      // bytes of the groups cached
};
