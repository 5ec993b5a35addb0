#include "sources/FileNamePattern.h"

#include <QChar>

namespace {

bool sameLetter(char16_t a, char16_t b)
{
    if (a == b)
        return true;
    if ((a | b) < 0x80) { // ASCII folds A to Z only; a non-ASCII letter may fold to ASCII (the Kelvin sign)
        const char16_t la = a | 0x20;
        return la == (b | 0x20) && la >= u'a' && la <= u'z';
    }
    return QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}

// The common pattern "*" and a literal text, such as "*.txt": the names
// that end in that text.
bool endsWithLetters(QStringView name, QStringView literal)
{
    if (name.size() < literal.size())
        return false;
    const QStringView end = name.last(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i)
        if (!sameLetter(literal[i].unicode(), end[i].unicode()))
            return false;
    return true;
}

bool isLiteral(QStringView text)
{
    return !text.contains(u'*') && !text.contains(u'?');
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
    if (pattern.startsWith(u'*') && isLiteral(pattern.sliced(1)))
        return endsWithLetters(name, pattern.sliced(1));
    if (matches(name, pattern))
        return true;
    return pattern.endsWith(u".*") && matches(name, pattern.chopped(2));
}
