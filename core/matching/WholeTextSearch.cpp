#include "core/matching/WholeTextSearch.h"

#include "core/matching/EngineOptions.h"

#include <re2/re2.h>

#include <cctype>
#include <cstring>

namespace {

// True when the expression finds the same lines in a whole text as in each
// line alone (see the header). An escaped lookalike counts too; that only
// costs speed.
bool sameOverWholeText(const std::string &expression)
{
    for (const char *bad : {"\\A", "\\z", "\\C", "\\Q"})
        if (expression.find(bad) != std::string::npos)
            return false;
    for (size_t at = expression.find("(?"); at != std::string::npos; at = expression.find("(?", at + 2))
        for (size_t i = at + 2;
             i < expression.size() && (std::isalpha(static_cast<unsigned char>(expression[i])) || expression[i] == '-');
             ++i)
            if (expression[i] == 'm')
                return false;
    return true;
}

} // namespace

WholeTextSearch::WholeTextSearch(const std::string &expression, bool matchCase)
{
    if (expression.empty() || !sameOverWholeText(expression))
        return;
    RE2::Options options = engineOptions(matchCase);
    options.set_never_nl(true);
    re_ = std::make_unique<RE2>("(?m:" + expression + ")", options);
    if (!re_->ok())
        re_.reset();
    // Where $ is, a line feed's own carriage return would stand between it
    // and the line's end.
    everyReturn_ = expression.find('$') != std::string::npos;
}

WholeTextSearch::~WholeTextSearch() = default;

const char *nextLostReturn(const char *p, const char *e, bool every)
{
    for (const char *r = p;; ++r) {
        r = static_cast<const char *>(std::memchr(r, '\r', size_t(e - r)));
        if (!r)
            return e;
        if (every || r + 1 == e || r[1] != '\n')
            return r;
    }
}

const char *WholeTextSearch::next(const char *p, const char *e) const
{
    if (p >= e)
        return e;
    // Every match lies within one line: the place it begins is in the line
    // to look at. Past a stop, the line there gets the close look.
    const char *stop =
        returns_.from(p, e, [this](const char *b, const char *t) { return nextLostReturn(b, t, everyReturn_); });
    const re2::StringPiece text(p, size_t(stop - p));
    re2::StringPiece match;
    if (re_->Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1))
        return match.data();
    return stop;
}
