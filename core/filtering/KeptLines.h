#pragma once
#include "core/base/GrowBuffer.h"
#include "core/base/PageArray.h"
#include "core/filtering/LineSink.h"

#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <exception>
#include <vector>

// The lines of one source file that a filtering engine kept, held aside in
// the order they were kept, with the progress the reading told between
// them, so that another engine can hand them to its sink later exactly as
// if it read the file itself (FilterEngine::replayFile).
struct KeptLines {
    enum class End {
        Missing,  // no such file
        Read,     // the whole file was read
        Stopped,  // the run's stop ended the reading
        Failed,   // the reading failed (failure)
        Declined, // not held aside (too large, or memory ran short): read it again
    };
    struct Line {
        ByteOffset at; // in text
        size_t length;
        LineNumber number;
    };
    // A block's end: the lines kept before it, and the progress told then.
    struct Mark {
        size_t lines;
        qint64 done;
        qint64 size;
    };

    // A member of an archive whose lines begin before line `lines`, told
    // after `marks` marks.
    struct Member {
        size_t lines;
        size_t marks;
        QStringList chain;
    };

    // All three in pages of their own, which recycle() can give back to
    // the system (memory given back to malloc may stay with the process).
    GrowBuffer text;
    PageArray<Line> lines;
    PageArray<Mark> marks;
    std::vector<Member> members; // in the order the reading told them
    End end = End::Declined;
    std::exception_ptr failure;
    FileStamp stamp; // the file as it was read

    // Roughly what a member's record holds in memory.
    static size_t memberBytes(const QStringList &chain);
    // The text, its lines' records and the members': what a file's bound is
    // counted in.
    size_t bytes() const { return text.size() + lines.bytes() + membersBytes_; }
    void addMember(const QStringList &chain)
    {
        members.push_back({lines.size(), marks.size(), chain});
        membersBytes_ += memberBytes(chain);
    }
    // The memory the buffers hold, in bytes of whole pages: for each
    // buffer, the pages the lines held now fill or those it kept from the
    // files before (see recycle()), whichever is more.
    size_t pagesHeld() const;
    // Empties the buffers for the next file (end Declined, no failure),
    // which is the only way they are emptied. A buffer that has been filled
    // past `keep` bytes since it was mapped gives all its pages back; the
    // others keep theirs (at most `keep` bytes each; SIZE_MAX keeps all),
    // so that small files do not each pay for mapping and unmapping them.
    void recycle(size_t keep);

private:
    // Per buffer, the bytes of pages filled by the files before since it
    // was mapped: all stay held, as pages are given back only with the
    // whole buffer.
    size_t textReach_ = 0;
    size_t linesReach_ = 0;
    size_t marksReach_ = 0;
    size_t membersBytes_ = 0;
};

// The sink that holds a file's kept lines aside, up to a bound; past it (or
// when memory runs short) it asks the reading to stop and says so in
// overflowed(), and the file is to be read again by the one who wanted it.
// A failed file's lines stay: replaying tells the take-back where it came.
class KeepAside : public LineSink {
public:
    explicit KeepAside(size_t bound) : bound_(bound) {}

    void holdIn(KeptLines &kept)
    {
        kept_ = &kept;
        overflowed_ = false;
    }
    bool overflowed() const { return overflowed_; }

    void fileBegins(const QString &) override {}
    Answer memberBegins(const QStringList &chain) override
    {
        if (overflowed_ || kept_->bytes() + KeptLines::memberBytes(chain) > bound_) {
            overflowed_ = true;
            return Answer::Stop;
        }
        kept_->addMember(chain);
        return Answer::Kept;
    }
    Answer keep(const char *p, size_t n, LineNumber line) override
    {
        if (overflowed_)
            return Answer::Stop;
        const ByteOffset at(kept_->text.size());
        if (kept_->bytes() + n > bound_ || !kept_->text.tryAppend(p, n)) {
            overflowed_ = true;
            return Answer::Stop;
        }
        kept_->lines.push_back({at, n, line});
        return Answer::Kept;
    }
    void takeBackFile() override {}
    void fileStamped(const FileStamp &stamp) override { kept_->stamp = stamp; }

private:
    size_t bound_;
    KeptLines *kept_ = nullptr;
    bool overflowed_ = false;
};
