#include "core/LineTest.h"

#include "core/Wtf8.h"

#include <QChar>
#include <array>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c | 0x20 : c; }

// For each ASCII character, the UTF-8 forms of the non-ASCII characters
// that fold onto it under the case folding that QString's case-insensitive
// search uses (the Kelvin sign onto "k", the long s onto "s").
const std::array<QList<QByteArray>, 128> &asciiFoldSources()
{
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

// Rough frequency rank of a byte in ordinary text and logs: higher is more common.
int commonness(unsigned char c)
{
    static const char *const order = " etaoinsrhldcumfpgwybvkxjqz0123456789:-./_=,ETAOINSRHLDCUMFPGWYBVKXJQZ";
    const char *hit = c ? std::strchr(order, c) : nullptr;
    return hit ? int(std::strlen(order) - size_t(hit - order)) + 10 : (c < 0x80 ? 5 : 1);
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
            for (char &c : needle_)
                c = char(asciiLower(static_cast<unsigned char>(c)));
            for (unsigned char c : std::as_const(needle_))
                for (const QByteArray &source : asciiFoldSources()[c])
                    if (!foldSources_.contains(source))
                        foldSources_.append(source);
            referenceNonAscii_ = !foldSources_.isEmpty();
            for (const QByteArray &source : std::as_const(foldSources_))
                if (!foldLeads_.contains(source[0]))
                    foldLeads_.append(source[0]);
        }
    }

    const size_t n = size_t(needle_.size());
    if (n) {
        auto rank = [&](size_t i) {
            const unsigned char c = static_cast<unsigned char>(needle_[qsizetype(i)]);
            int r = commonness(c);
            if (!matchCase_ && isAsciiLetter(c))
                r += commonness(c ^ 0x20);
            return r;
        };
        probe1_ = 0;
        for (size_t i = 1; i < n; ++i)
            if (rank(i) < rank(probe1_))
                probe1_ = i;
        probe2_ = probe1_ == n - 1 ? 0 : n - 1;
        for (size_t i = 0; i < n; ++i)
            if (i != probe1_ && rank(i) < rank(probe2_))
                probe2_ = i;
        if (n == 1)
            probe2_ = probe1_;
        auto setProbe = [&](size_t i, unsigned char &byte, unsigned char &orMask) {
            byte = static_cast<unsigned char>(needle_[qsizetype(i)]);
            orMask = (!matchCase_ && isAsciiLetter(byte)) ? 0x20 : 0;
        };
        setProbe(probe1_, probe1Byte_, probe1Or_);
        setProbe(probe2_, probe2Byte_, probe2Or_);
    }
}

bool LineTest::containsAsciiFolded(const char *p, size_t n) const
{
    const size_t m = size_t(needle_.size());
    if (m > n)
        return false;
    const auto *h = reinterpret_cast<const unsigned char *>(p);
    const auto *k = reinterpret_cast<const unsigned char *>(needle_.constData());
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

bool LineTest::verifyAt(const char *p) const
{
    const size_t m = size_t(needle_.size());
    if (matchCase_)
        return std::memcmp(p, needle_.constData(), m) == 0;
    for (size_t j = 0; j < m; ++j)
        if (asciiLower(static_cast<unsigned char>(p[j])) != static_cast<unsigned char>(needle_[qsizetype(j)]))
            return false;
    return true;
}

const char *LineTest::nextCandidate(const char *p, const char *e) const
{
    if (referenceEveryLine_)
        return p < e ? p : e;
    const size_t m = size_t(needle_.size());
    const bool highSpecial = referenceNonAscii_;
    // Position i needs bytes up to i + max(m - 1, 1) for the probes and the
    // line feed after a carriage return.
    const size_t reach = m > 1 ? m - 1 : 1;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        bool found = false;
        p = scanWide(p, e, found);
        if (found)
            return p;
    }
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i b1 = _mm_set1_epi8(char(probe1Byte_)), o1 = _mm_set1_epi8(char(probe1Or_));
    const __m128i b2 = _mm_set1_epi8(char(probe2Byte_)), o2 = _mm_set1_epi8(char(probe2Or_));
    while (e - p >= ptrdiff_t(16 + reach)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        unsigned special = unsigned(_mm_movemask_epi8(
            _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(a, cr))));
        if (highSpecial) {
            if (foldLeads_.size() <= 2) {
                special |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(foldLeads_.value(0)))));
                special |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(foldLeads_.value(1, foldLeads_.value(0))))));
            } else {
                special |= unsigned(_mm_movemask_epi8(a));
            }
        }
        unsigned hits = 0;
        if (m) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + probe1_));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + probe2_));
            hits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, o1), b1),
                                                            _mm_cmpeq_epi8(_mm_or_si128(y, o2), b2))));
        }
        unsigned all = special | hits;
        while (all) {
            const unsigned bit = unsigned(__builtin_ctz(all));
            if ((special >> bit) & 1u)
                return p + bit;
            if (verifyAt(p + bit))
                return p + bit;
            all &= all - 1;
        }
        p += 16;
    }
#endif
    for (; p < e; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\r' && (p + 1 >= e || p[1] != '\n'))
            return p;
        if (highSpecial && c >= 0x80 && (foldLeads_.size() > 2 || foldLeads_.contains(char(c))))
            return p;
        if (m && size_t(e - p) >= m && verifyAt(p))
            return p;
    }
    return e;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const char *LineTest::scanWide(const char *p, const char *e, bool &found) const
{
    const size_t m = size_t(needle_.size());
    const size_t reach = m > 1 ? m - 1 : 1;
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    const __m256i b1 = _mm256_set1_epi8(char(probe1Byte_)), o1 = _mm256_set1_epi8(char(probe1Or_));
    const __m256i b2 = _mm256_set1_epi8(char(probe2Byte_)), o2 = _mm256_set1_epi8(char(probe2Or_));
    while (e - p >= ptrdiff_t(32 + reach)) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
        unsigned special = unsigned(_mm256_movemask_epi8(
            _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(a, cr))));
        if (referenceNonAscii_) {
            if (foldLeads_.size() <= 2) {
                special |= unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(foldLeads_.value(0)))));
                special |= unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(foldLeads_.value(1, foldLeads_.value(0))))));
            } else {
                special |= unsigned(_mm256_movemask_epi8(a));
            }
        }
        unsigned hits = 0;
        if (m) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + probe1_));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + probe2_));
            hits = unsigned(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x, o1), b1),
                                 _mm256_cmpeq_epi8(_mm256_or_si256(y, o2), b2))));
        }
        unsigned all = special | hits;
        while (all) {
            const unsigned bit = unsigned(__builtin_ctz(all));
            if (((special >> bit) & 1u) || verifyAt(p + bit)) {
                found = true;
                return p + bit;
            }
            all &= all - 1;
        }
        p += 32;
    }
    return p;
}
#else
const char *LineTest::scanWide(const char *p, const char *, bool &found) const
{
    found = false;
    return p;
}
#endif
