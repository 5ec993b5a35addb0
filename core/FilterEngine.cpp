/*
 * Streams one file's decoded text through the LineTest and appends the lines that pass to the
 * ListStore. chunk joins lines across chunk borders in carry_ and hands whole lines to lines();
 * finish flushes a last line without a line feed. lines() jumps from candidate to candidate,
 * passing or skipping the lines in between unseen. Each append goes through keep; a failure goes
 * to refused, which calls the handler or throws up to filterFile, and filterFile truncates the
 * store back to fileStart_.
 */
#include "core/FilterEngine.h"

#include "core/ListStore.h"

#include <cstring>
#include <new>

namespace {
// The test switch's state: appends counted since it was set, and which fail.
int appendsSeen = 0;
int failFrom = 0;
int failTimes = 0;
bool faultArmed = false;

// It is called only while armed. With failAppendAt(3, 2), appends 1 and 2 pass, 3 throws, and 4
// throws and disarms. A negative count never reaches zero, so every append from n on fails.
void injectFault()
{
    if (++appendsSeen < failFrom)
        return;
    if (failTimes > 0 && --failTimes == 0)
        faultArmed = false;
    throw std::bad_alloc();
}
} // namespace

void FilterEngine::failAppendAt(int n, int times)
{
    appendsSeen = 0;
    failFrom = n;
    failTimes = times;
    faultArmed = n > 0 && times != 0;
}

void FilterEngine::clearFaults() { failAppendAt(0, 0); }

inline void FilterEngine::keep(const char *p, size_t n)
{
    if (faultArmed) [[unlikely]] {
        try {
            injectFault();
        } catch (...) {
            refused(std::current_exception());
            return;
        }
    }
    // Once memory has run out, every line that passes is refused here:
    // this path throws nothing, so the rest of the run costs its reading.
    if (!results_.tryAppendBytes(p, n)) [[unlikely]] {
        // Built once, so refusing further lines needs no new exception object while memory is
        // short.
        static const std::exception_ptr outOfMemory = std::make_exception_ptr(std::bad_alloc());
        refused(outOfMemory);
    }
}

void FilterEngine::refused(const std::exception_ptr &e)
{
    if (!appendFailure_)
        std::rethrow_exception(e);
    appendFailure_(e);
}

FilterEngine::FilterEngine(const LineTest &test, ListStore &results) : test_(test), results_(results) {}

bool FilterEngine::filterFile(const QString &path, SourceReader &reader, const SourceReader::Progress &progress)
{
    // Store count at the file's start, the point takeBack truncates to if the reading throws
    // part-way.
    fileStart_ = results_.count();
    carry_.truncate(0);
    try {
        switch (reader.read(path, *this, progress)) {
        case SourceReader::Status::Missing:
            return false;
        case SourceReader::Status::Empty: {
            // The marker goes through the full test like any line, so it is kept only if it
            // passes.
            static const char text[] = "empty file";
            line(text, sizeof text - 1);
            return true;
        }
        case SourceReader::Status::Read:
            finish();
            return true;
        }
    } catch (...) {
        takeBack();
        throw;
    }
    return true;
}

void FilterEngine::takeBack()
{
    results_.truncate(fileStart_);
    carry_.truncate(0);
}

void FilterEngine::finish()
{
    if (carry_.size())
        line(carry_.data(), carry_.size());
    carry_.truncate(0);
}

void FilterEngine::chunk(const char *p, size_t n)
{
    if (test_.rejectsAll() || n == 0) // n == 0: p may be null, which memchr must not see
        return;
    const char *e = p + n;
    if (carry_.size()) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', n));
        if (!lf) {
            carry_.append(p, n);
            return;
        }
        carry_.append(p, size_t(lf - p));
        line(carry_.data(), carry_.size());
        carry_.truncate(0);
        p = lf + 1;
    }
    // Everything up to the last line feed is whole lines; the rest waits in carry_. With "ab\ncd"
    // then "e\nf", "ab" goes to lines(), "cde" is finished from carry_, and "f" is carried.
    const char *lastLf = static_cast<const char *>(memrchr(p, '\n', size_t(e - p)));
    if (!lastLf) {
        carry_.append(p, size_t(e - p));
        return;
    }
    lines(p, lastLf + 1);
    carry_.append(lastLf + 1, size_t(e - lastLf - 1));
}

void FilterEngine::lines(const char *b, const char *e)
{
    // With no candidate, a line holds no needle, so under NotContaining it passes. When the needle
    // is empty every non-empty line passes. Under Containing such lines are simply skipped.
    const bool passUnseen = test_.keep() == LineTest::Keep::NotContaining || test_.acceptsAll();
    const char *p = b;
    while (p < e) {
        const char *c = test_.nextCandidate(p, e);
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
        // A plain byte match settles Containing as kept and NotContaining as dropped (neither
        // branch). Otherwise the full test decides.
        if (!test_.matchesAt(c, lf))
            line(start, size_t(lf - start));
        else if (test_.keep() == LineTest::Keep::Containing)
            keepLine(start, size_t(lf - start)); // the needle is there: no need to look again
        p = lf + 1;
    }
}

void FilterEngine::passAll(const char *b, const char *e)
{
    // No candidate here, so the only carriage return a line can hold is the
    // one just before its line feed, and the needle is not in it.
    while (b < e) {
        const char *lf = static_cast<const char *>(std::memchr(b, '\n', size_t(e - b)));
        size_t n = size_t(lf - b);
        if (n && b[n - 1] == '\r')
            --n;
        if (n)
            keep(b, n);
        b = lf + 1;
    }
}

void FilterEngine::line(const char *p, size_t n)
{
    deleteCarriageReturns(p, n);
    if (n && test_.accepts(p, n))
        keep(p, n);
}

void FilterEngine::keepLine(const char *p, size_t n)
{
    deleteCarriageReturns(p, n);
    if (n)
        keep(p, n);
}

void FilterEngine::deleteCarriageReturns(const char *&p, size_t &n)
{
    if (n && p[n - 1] == '\r') // the carriage return of a CR LF pair
        --n;
    // Any carriage return left is copied out around it into scratch_, e.g. "a\rb\r" becomes "ab";
    // p stays valid until the next call.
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
