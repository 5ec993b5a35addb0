#pragma once
#include "core/GrowBuffer.h"
#include "core/LineSink.h"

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
        size_t at;     // in text
        size_t length;
        quint64 number;
    };
    // A block's end: the lines kept before it, and the progress told then.
    struct Mark {
        size_t lines;
        qint64 done;
        qint64 size;
    };

    GrowBuffer text;
    std::vector<Line> lines;
    std::vector<Mark> marks;
    End end = End::Declined;
    std::exception_ptr failure;

    void clear()
    {
        text.truncate(0);
        lines.clear();
        marks.clear();
        end = End::Declined;
        failure = nullptr;
    }
    size_t bytes() const { return text.size() + lines.size() * sizeof(Line); }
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
    Answer keep(const char *p, size_t n, quint64 line) override
    {
        if (overflowed_)
            return Answer::Stop;
        const size_t at = kept_->text.size();
        if (kept_->bytes() + n > bound_ || !kept_->text.tryAppend(p, n)) {
            overflowed_ = true;
            return Answer::Stop;
        }
        kept_->lines.push_back({at, n, line});
        return Answer::Kept;
    }
    void takeBackFile() override {}

private:
    size_t bound_;
    KeptLines *kept_ = nullptr;
    bool overflowed_ = false;
};
