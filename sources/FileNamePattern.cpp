#include "sources/FileNamePattern.h"

#include <QChar>

namespace {

bool sameLetter(char16_t a, char16_t b)
{
    return a == b || QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}

// Wildcard match with one point of return: after a "*" that failed further
// on, the match retries with the "*" taking one more character. That is
// enough, since a later "*" can always take what an earlier one would.
bool matches(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameLetter(pattern[p].unicode(), name[n].unicode()))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesFileNamePattern(QStringView name, QStringView pattern)
{
    if (matches(name, pattern))
        return true;
    return pattern.endsWith(u".*") && matches(name, pattern.chopped(2));
}
