#include "sources/DisplayOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // The C locale would compare code units and ignore digits' values.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

constexpr char16_t FirstPrintable = 0x20, LastPrintable = 0x7E;
// The collator takes a run of up to this many digits as one number; a
// longer run it cuts into several.
constexpr qsizetype LongestNumber = 254;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Languages whose rules order printable ASCII as the common rules do: no
// letter pair taken as one letter ("ch", "aa"), no letter moved or made
// equal to another ("y" as "i"), "I" the capital of "i". buildTable()
// checks the collator's answers besides; the tests compare each language's
// collator with the table on many names.
bool hasPlainAsciiRules(QLocale::Language language)
{
    switch (language) {
    case QLocale::English:
    case QLocale::German:
    case QLocale::French:
    case QLocale::Italian:
    case QLocale::Spanish:
    case QLocale::Portuguese:
    case QLocale::Dutch:
        return true;
    default:
        return false;
    }
}

int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

NameOrder::NameOrder(const QCollator &collator) : collator_(collator)
{
    hasTable_ = collator.numericMode() && collator.caseSensitivity() == Qt::CaseInsensitive
        && !collator.ignorePunctuation() && hasPlainAsciiRules(collator.locale().language()) && buildTable();
}

bool NameOrder::isPlain(const QString &name)
{
    qsizetype digits = 0;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c < FirstPrintable || c > LastPrintable)
            return false;
        digits = isDigit(c) ? digits + 1 : 0;
        if (digits > LongestNumber)
            return false;
    }
    return true;
}

// Ranks the printable characters by the collator, one by one, and keeps
// the ranks only when they have the shape the table assumes: each capital
// equal to its small letter and every other character distinct, the digits
// in a row from "0" to "9", and two-character names (every pair of small
// letters and ".") in the collator's order, which no letter pair taken as
// one letter keeps.
bool NameOrder::buildTable()
{
    QStringList singles;
    for (char16_t c = FirstPrintable; c <= LastPrintable; ++c)
        singles << QString(QChar(c));
    std::stable_sort(singles.begin(), singles.end(),
                     [&](const QString &a, const QString &b) { return collator_.compare(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < singles.size(); ++i) {
        const char16_t c = singles.at(i).at(0).unicode();
        const bool sameAsBefore = i > 0 && collator_.compare(singles.at(i - 1), singles.at(i)) == 0;
        if (sameAsBefore != (i > 0 && folded(singles.at(i - 1).at(0).unicode()) == folded(c)))
            return false;
        if (!sameAsBefore)
            ++rank;
        weight_[c] = static_cast<unsigned char>(rank);
    }
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (weight_[d] != weight_[d - 1] + 1)
            return false;
    hasTable_ = true; // for compareByTable below; undone when the check fails

    QStringList pairs;
    const QString alphabet = QStringLiteral(".abcdefghijklmnopqrstuvwxyz");
    for (const QChar a : alphabet)
        for (const QChar b : alphabet)
            pairs << QString(a) + b;
    std::sort(pairs.begin(), pairs.end(),
              [&](const QString &a, const QString &b) { return compareByTable(a, b) < 0; });
    for (qsizetype i = 1; i < pairs.size(); ++i)
        if (sign(collator_.compare(pairs.at(i - 1), pairs.at(i))) != compareByTable(pairs.at(i - 1), pairs.at(i)))
            return hasTable_ = false;
    return true;
}

// The collator's rules for plain names: character by character by rank,
// capitals as small letters; a run of digits, leading zeros left out, by
// its value, after every punctuation mark and before every letter, as the
// digits themselves rank; a name that is the start of another first.
int NameOrder::compareByTable(const QString &a, const QString &b) const
{
    const auto *p = reinterpret_cast<const char16_t *>(a.constData());
    const auto *q = reinterpret_cast<const char16_t *>(b.constData());
    const qsizetype n = a.size(), m = b.size();
    // Names of one folder often begin alike; a common start without digits
    // ranks equal.
    qsizetype i = 0;
    while (i < n && i < m && p[i] == q[i] && !isDigit(p[i]))
        ++i;
    qsizetype j = i;
    while (i < n && j < m) {
        if (isDigit(p[i]) && isDigit(q[j])) {
            while (i < n && p[i] == u'0')
                ++i;
            while (j < m && q[j] == u'0')
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < n && isDigit(p[ei]))
                ++ei;
            while (ej < m && isDigit(q[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (p[i] != q[j])
                    return p[i] < q[j] ? -1 : 1;
            j = ej;
            continue;
        }
        const int wa = weight_[p[i]], wb = weight_[q[j]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
        ++i;
        ++j;
    }
    return int(i < n) - int(j < m);
}

int NameOrder::compare(const QString &a, const QString &b) const
{
    return quick(a, b) ? compareByTable(a, b) : collator_.compare(a, b);
}

std::vector<qsizetype> DisplayOrderOf(const QStringList &names)
{
    static const QCollator collator = makeCollator();
    static const NameOrder order(collator);
    std::vector<qsizetype> positions(size_t(names.size()));
    std::iota(positions.begin(), positions.end(), 0);
    if (names.size() < 2)
        return positions;
    std::vector<char> plain(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        plain[size_t(i)] = order.hasTable() && NameOrder::isPlain(names.at(i));
    std::sort(positions.begin(), positions.end(), [&](qsizetype x, qsizetype y) {
        const QString &a = names.at(x), &b = names.at(y);
        const int c = plain[size_t(x)] && plain[size_t(y)] ? order.compareByTable(a, b) : collator.compare(a, b);
        if (c != 0)
            return c < 0;
        return a < b;
    });
    return positions;
}

void SortForDisplay(QStringList &names)
{
    if (names.size() < 2)
        return;
    const std::vector<qsizetype> positions = DisplayOrderOf(names);
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : positions)
        sorted.append(names.at(i));
    names = std::move(sorted);
}
