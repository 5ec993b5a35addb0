/*
 * Prepares one needle for line tests and chooses the path each line takes. A needle with a lone
 * surrogate, or one beyond ASCII without match case, sends every line to QString's search. Without
 * match case an ASCII needle is lowered, and only lines holding a character that folds onto one of
 * its letters take that search. All other lines get memmem or a folded byte comparison. The
 * constructor also fills the ScanPlan, which nextCandidate passes to findCandidate while tallying
 * scan statistics.
 */
#include "core/LineTest.h"

#include "core/AsciiFold.h"
#include "core/Wtf8.h"

#include <QChar>
#include <array>
#include <cstring>

namespace {

// For each ASCII character, the UTF-8 forms of the non-ASCII characters
// that fold onto it under the case folding that QString's case-insensitive
// search uses (the Kelvin sign onto "k", the long s onto "s").
const std::array<QList<QByteArray>, 128> &asciiFoldSources()
{
    // Built once over the Basic Multilingual Plane, skipping surrogate code points, and indexed by
    // the lower-case ASCII letter each character folds to.
    static const std::array<QList<QByteArray>, 128> sources = [] {
        std::array<QList<QByteArray>, 128> t;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80)
                t[asciiLower(static_cast<unsigned char>(f))].append(QString(QChar(char16_t(c))).toUtf8());
        }
        return t;
    }();
    return sources;
}

bool hasHighByte(const char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    return false;
}

} // namespace

LineTest::LineTest(Keep keep, const QString &needle, bool matchCase)
    : keep_(keep), needleText_(needle), matchCase_(matchCase)
{
    needle_ = Wtf8::encode(needle);
    const bool ascii = !hasHighByte(needle_.constData(), size_t(needle_.size()));
    if (Wtf8::hasLoneSurrogate(needle)) {
        // A lone surrogate can match half of a pair, which bytes cannot show.
        referenceEveryLine_ = true;
    } else if (!matchCase_) {
        if (!ascii) {
            referenceEveryLine_ = true;
        } else {
            // The needle is lowered before the probes are chosen, so the scan's OR masks and
            // containsAsciiFolded compare against lower case. Fold sources are deduplicated, so
            // "kk" adds the Kelvin sign once.
            for (char &c : needle_)
                c = char(asciiLower(static_cast<unsigned char>(c)));
            for (unsigned char c : std::as_const(needle_))
                for (const QByteArray &source : asciiFoldSources()[c])
                    if (!foldSources_.contains(source))
                        foldSources_.append(source);
            referenceNonAscii_ = !foldSources_.isEmpty();
        }
    }

    const size_t n = size_t(needle_.size());
    plan_.needle = needle_.constData();
    plan_.length = n;
    plan_.matchCase = matchCase_;
    chooseLeads(plan_, foldSources_); // none unless lines holding them need the reference test
    chooseProbes(plan_);
    // A byte match settles a line only when no reference test may overrule it and the needle
    // cannot span a line end.
    plainMatch_ = n && !referenceEveryLine_ && !needle_.contains('\r') && !needle_.contains('\n');
}

bool LineTest::containsAsciiFolded(const char *p, size_t n) const
{
    const size_t m = size_t(needle_.size());
    if (m > n)
        return false;
    const auto *h = reinterpret_cast<const unsigned char *>(p);
    const auto *k = reinterpret_cast<const unsigned char *>(needle_.constData());
    // Needle "ab" against "xAB" fails at offset 0 and matches at 1.
    for (size_t i = 0; i + m <= n; ++i) {
        size_t j = 0;
        while (j < m && asciiLower(h[i + j]) == k[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

bool LineTest::contains(const char *p, size_t n) const
{
    if (needle_.isEmpty())
        return true;
    if (referenceEveryLine_ || (referenceNonAscii_ && holdsFoldSource(p, n))) {
        const QString line = Wtf8::decode(p, qsizetype(n));
        return line.indexOf(needleText_, 0, matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive) >= 0;
    }
    if (matchCase_)
        return memmem(p, n, needle_.constData(), size_t(needle_.size())) != nullptr;
    return containsAsciiFolded(p, n);
}

bool LineTest::holdsFoldSource(const char *p, size_t n) const
{
    for (const QByteArray &source : foldSources_)
        if (memmem(p, n, source.constData(), size_t(source.size())))
            return true;
    return false;
}

const char *LineTest::nextCandidate(const char *p, const char *e) const
{
    // Every line needs a close look, so the range's start is the candidate.
    if (referenceEveryLine_)
        return p < e ? p : e;
    size_t misses = 0;
    const char *c = findCandidate(plan_, p, e, misses);
    stats_.bytes += quint64(c - p);
    stats_.candidates += c < e;
    stats_.misses += misses;
    return c;
}
