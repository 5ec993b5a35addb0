#include "core/filtering/FilterEngine.h"

#include "core/reading/LineFeedCount.h"
#include "core/text/TextDecoders.h"

#include <cstring>
#include <new>

namespace {
// Thrown through the reader when a stop was asked: it ends the file's
// reading where it stands, the lines kept so far staying.
struct StopReading {};
} // namespace

inline LineNumber FilterEngine::lineAt(const char *start)
{
    if (marks_ && size_t(start - countedTo_) > LineFeedMarkStride) {
        // Counted from the reader's last step before the line, when that
        // is past what was counted here.
        const size_t step = size_t(start - chunkStart_) / LineFeedMarkStride;
        const char *mark = chunkStart_ + step * LineFeedMarkStride;
        if (mark > countedTo_) {
            linesBefore_ = chunkBase_ + LineCount(marks_[step]);
            countedTo_ = mark;
        }
    }
    linesBefore_ += LineCount(countLineFeeds(countedTo_, start));
    countedTo_ = start;
    return LineNumber::after(linesBefore_);
}

inline void FilterEngine::keep(const char *p, size_t n, const char *at)
{
    keptBytes_ += n;
    keepNumbered(p, n, at ? lineAt(at) : carryLine_);
}

inline void FilterEngine::keepNumbered(const char *p, size_t n, LineNumber number)
{
    switch (sink_.keep(p, n, number)) {
    case LineSink::Answer::Kept:
        return;
    case LineSink::Answer::Refused:
        refused();
        return;
    case LineSink::Answer::Stop:
        stopAsked_ = true;
        return;
    }
}

void FilterEngine::refused()
{
    if (!refusal_)
        throw std::bad_alloc();
    refusal_();
}

namespace {
// Runs f as the scope ends, however it ends; f must not throw.
template <class F>
struct AtExit {
    F f;
    ~AtExit() { f(); }
};
template <class F>
AtExit(F) -> AtExit<F>;
} // namespace

FilterEngine::FilterEngine(const Matcher &matcher, LineSink &sink)
    : matcher_(matcher), sink_(sink), raw_(matcher.findsInRawBytes())
{
}

FilterEngine::Result FilterEngine::filterFile(const QString &path, SourceReader &reader,
                                              const SourceReader::Progress &progress)
{
    if (stopAsked_)
        return Result::Stopped;
    sink_.fileBegins(path);
    startText();
    // Told whatever ends the reading, once the file was opened.
    const AtExit stamp{[&] {
        if (reader.stamp().known())
            sink_.fileStamped(reader.stamp());
    }};
    try {
        switch (reader.read(path, *this, progress)) {
        case SourceReader::Status::Missing:
            return Result::Missing;
        case SourceReader::Status::Empty: {
            constexpr auto &text = SourceReader::EmptyFileText;
            line(text, sizeof text - 1, nullptr); // line 1, as the carried line starts
            break;
        }
        case SourceReader::Status::Read:
            finish();
            break;
        }
    } catch (const StopReading &) {
        carry_.truncate(0); // an unfinished line is not a line
        return Result::Stopped;
    } catch (...) {
        takeBack();
        throw;
    }
    return stopAsked_ ? Result::Stopped : Result::Read;
}

FilterEngine::Result FilterEngine::replayFile(const QString &path, const KeptLines &kept,
                                              const SourceReader::Progress &progress)
{
    if (stopAsked_)
        return Result::Stopped;
    sink_.fileBegins(path);
    if (kept.end == KeptLines::End::Missing)
        return Result::Missing;
    // At the end, as filterFile() tells it.
    const AtExit stamp{[&] {
        if (kept.stamp.known())
            sink_.fileStamped(kept.stamp);
    }};
    size_t next = 0;
    size_t nextMember = 0;
    // The members told after `marks` marks whose lines begin at line
    // `line` or before, in the order the reading told them; false when a
    // stop ends the file there, as it would have ended its reading.
    const auto membersAt = [&](size_t line, size_t marks) {
        for (; nextMember < kept.members.size() && kept.members[nextMember].marks == marks
               && kept.members[nextMember].lines <= line;
             ++nextMember) {
            if (stopAsked_)
                return false;
            memberBegun(kept.members[nextMember].chain);
            if (stopAsked_)
                return false;
        }
        return true;
    };
    // The lines up to `end` and the members among them, then those told
    // after them, before the mark `marks`.
    const auto keepUpTo = [&](size_t end, size_t marks) {
        for (; next < end; ++next) {
            if (!membersAt(next, marks))
                return;
            const KeptLines::Line &l = kept.lines[next];
            keepNumbered(kept.text.data() + l.at.value, l.length, l.number);
        }
        membersAt(SIZE_MAX, marks);
    };
    try {
        for (size_t m = 0; m < kept.marks.size(); ++m) {
            const KeptLines::Mark &mark = kept.marks[m];
            if (stopAsked_) // asked from the progress after the block before
                return Result::Stopped;
            keepUpTo(mark.lines, m);
            if (stopAsked_) // asked by the sink within the block
                return Result::Stopped;
            if (progress)
                progress(mark.done, mark.size);
        }
        if (kept.end == KeptLines::End::Failed)
            std::rethrow_exception(kept.failure);
        // The last line, or the lines of a block the run's stop ended.
        keepUpTo(kept.lines.size(), kept.marks.size());
    } catch (...) {
        takeBack();
        throw;
    }
    return stopAsked_ || kept.end == KeptLines::End::Stopped ? Result::Stopped : Result::Read;
}

void FilterEngine::startText()
{
    carry_.truncate(0);
    chunkBase_ = LineCount(0);
    carryLine_ = LineNumber(1);
}

void FilterEngine::memberBegun(const QStringList &chain)
{
    if (sink_.memberBegins(chain) != LineSink::Answer::Kept)
        stopAsked_ = true;
    if (member_)
        member_(chain);
}

void FilterEngine::memberBegins(const QStringList &chain)
{
    stopIfAsked(); // between members: an archive of many empty ones stops too
    startText();
    memberBegun(chain);
    stopIfAsked();
}

// A stop asked after a member's last block ends the file before its last
// line: the worker that kept the file's lines aside cannot tell that line
// from the next block's, and both ways must keep the same lines.
void FilterEngine::memberEnds(bool empty)
{
    stopIfAsked();
    if (empty) {
        constexpr auto &text = SourceReader::EmptyFileText;
        line(text, sizeof text - 1, nullptr); // line 1, as the carried line starts
    } else {
        finish();
    }
    stopIfAsked();
}

void FilterEngine::stopIfAsked() const
{
    if (stopAsked_)
        throw StopReading{};
}

void FilterEngine::takeBack()
{
    sink_.takeBackFile();
    carry_.truncate(0);
}

void FilterEngine::finish()
{
    if (carry_.size())
        line(carry_.data(), carry_.size(), nullptr);
    carry_.truncate(0);
}

void FilterEngine::chunk(const char *p, size_t n) { chunkOf(p, n, nullptr, false); }

void FilterEngine::countedChunk(const char *p, size_t n, LineFeeds lineFeeds, bool asRead)
{
    chunkOf(p, n, &lineFeeds, asRead);
}

void FilterEngine::chunkOf(const char *p, size_t n, const LineFeeds *lineFeeds, bool asRead)
{
    stopIfAsked(); // asked between two blocks, from the reader's progress
    if (matcher_.rejectsAll() || n == 0) // n == 0: p may be null, which memchr must not see
        return;
    chunkAsRead_ = asRead;
    keptBytes_ = 0;
    const LineCount base = chunkBase_;
    countedTo_ = p;
    linesBefore_ = base;
    blockEnd_.reset();
    marks_ = nullptr;
    chunkStart_ = p;
    if (lineFeeds) {
        blockEnd_ = base + LineCount(lineFeeds->total);
        marks_ = lineFeeds->marks;
    }
    chunkLines(p, n);
    chunkBase_ = blockEnd_ ? *blockEnd_ : linesBefore_ + LineCount(countLineFeeds(countedTo_, p + n));
    judgeKeptShare(n);
    stopIfAsked();
}

// Decoding the kept lines one by one costs this thread about what
// checking the whole block costs the reading thread, which runs beside it,
// once they are a tenth of its bytes (measured on logs that mix scripts
// and on plain ASCII ones). Past an eighth the blocks come decoded, below
// a sixteenth as read again: the two marks apart keep a file near them
// from changing its mind at every block.
void FilterEngine::judgeKeptShare(size_t chunkBytes)
{
    if (!raw_)
        return;
    if (keptFew_ && keptBytes_ > chunkBytes / 8)
        keptFew_ = false;
    else if (!keptFew_ && keptBytes_ < chunkBytes / 16)
        keptFew_ = true;
}

void FilterEngine::chunkLines(const char *p, size_t n)
{
    const char *e = p + n;
    if (carry_.size()) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', n));
        if (!lf) {
            carryOn(p, n);
            return;
        }
        carryOn(p, size_t(lf - p));
        line(carry_.data(), carry_.size(), nullptr);
        carry_.truncate(0);
        p = lf + 1;
    }
    const char *lastLf = static_cast<const char *>(memrchr(p, '\n', size_t(e - p)));
    if (!lastLf) {
        carryLine_ = lineAt(p);
        carryOn(p, size_t(e - p));
        return;
    }
    lines(p, lastLf + 1);
    // After the block's last line feed: one more than all of them.
    carryLine_ = blockEnd_ ? LineNumber::after(*blockEnd_) : lineAt(lastLf + 1);
    carryOn(lastLf + 1, size_t(e - lastLf - 1));
}

void FilterEngine::carryOn(const char *p, size_t n)
{
    carryAsRead_ = (carry_.size() && carryAsRead_) || chunkAsRead_;
    carry_.append(p, n);
}

void FilterEngine::lines(const char *b, const char *e)
{
    const bool passUnseen = matcher_.keep() == Matcher::Keep::NotContaining || matcher_.acceptsAll();
    const char *p = b;
    matcher_.beginText();
    while (p < e) {
        const char *c = matcher_.nextCandidate(p, e);
        const char *start = p;
        if (c < e) {
            const void *prevLf = memrchr(p, '\n', size_t(c - p));
            start = prevLf ? static_cast<const char *>(prevLf) + 1 : p;
        } else {
            start = e;
        }
        if (passUnseen)
            passAll(p, start);
        if (c >= e)
            break;
        const char *lf = static_cast<const char *>(std::memchr(c, '\n', size_t(e - c)));
        if (!matcher_.matchesAt(c, lf))
            line(start, size_t(lf - start), start);
        else if (matcher_.keep() == Matcher::Keep::Containing)
            keepLine(start, size_t(lf - start), start); // the needle is there: no need to look again
        p = lf + 1;
    }
}

void FilterEngine::passAll(const char *b, const char *e)
{
    if (b >= e)
        return;
    // No candidate here, so the only carriage return a line can hold is the
    // one just before its line feed, and the needle is not in it. Every line
    // here ends with its line feed, so the numbers go up one a line.
    LineNumber number = lineAt(b);
    while (b < e) {
        const char *lf = static_cast<const char *>(std::memchr(b, '\n', size_t(e - b)));
        size_t n = size_t(lf - b);
        if (n && b[n - 1] == '\r')
            --n;
        if (n)
            keepNumbered(b, n, number);
        b = lf + 1;
        ++number;
    }
    linesBefore_ = number.lineFeedsBefore();
    countedTo_ = e;
}

void FilterEngine::decode(const char *&p, size_t &n)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const size_t valid = TextDecoders::validUtf8Length(u, n);
    if (valid == n)
        return;
    decoded_.truncate(0);
    decoded_.append(p, valid);
    TextDecoders::appendUtf8Or1252(u + valid, n - valid, decoded_);
    p = decoded_.data();
    n = decoded_.size();
}

void FilterEngine::line(const char *p, size_t n, const char *at)
{
    if (asReadAt(at)) // decoded before its carriage returns go, as the whole text would be
        decode(p, n);
    deleteCarriageReturns(p, n);
    if (n && matcher_.accepts(p, n))
        keep(p, n, at);
}

void FilterEngine::keepLine(const char *p, size_t n, const char *at)
{
    if (asReadAt(at))
        decode(p, n);
    deleteCarriageReturns(p, n);
    if (n)
        keep(p, n, at);
}

void FilterEngine::deleteCarriageReturns(const char *&p, size_t &n)
{
    if (n && p[n - 1] == '\r') // the carriage return of a CR LF pair
        --n;
    if (const char *cr = static_cast<const char *>(std::memchr(p, '\r', n))) {
        scratch_.truncate(0);
        const char *e = p + n, *from = p;
        for (; cr; cr = static_cast<const char *>(std::memchr(from, '\r', size_t(e - from)))) {
            scratch_.append(from, size_t(cr - from));
            from = cr + 1;
        }
        scratch_.append(from, size_t(e - from));
        p = scratch_.data();
        n = scratch_.size();
    }
}
