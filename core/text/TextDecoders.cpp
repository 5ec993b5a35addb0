#include "core/text/TextDecoders.h"

#include "core/base/GrowBuffer.h"
#include "core/text/Wtf8.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace TextDecoders {

namespace {
#if defined(__x86_64__)
// Whole 128-byte stretches of ASCII at the start of p[0..n).
__attribute__((target("avx2"))) size_t asciiStretchesWide(const unsigned char *p, size_t n)
{
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const auto *v = reinterpret_cast<const __m256i *>(p + i);
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                          _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
        if (_mm256_movemask_epi8(o))
            break;
    }
    return i;
}
#endif

// Length of the run of ASCII bytes at the start of p[0..n).
size_t asciiPrefix(const unsigned char *p, size_t n)
{
    size_t i = 0;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        i = asciiStretchesWide(p, n);
#endif
#if defined(__SSE2__)
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 48));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))))
            break;
    }
    for (; i + 16 <= n; i += 16) {
        const int m = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)));
        if (m)
            return i + size_t(__builtin_ctz(unsigned(m)));
    }
#endif
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}
} // namespace

namespace {
// What a valid sequence that begins with byte b must look like: its length
// and the range of its second byte (which rules out overlong forms,
// surrogates and code points above U+10FFFF). Length 0: b begins none.
struct Lead {
    size_t length;
    unsigned char lo, hi;
};

Lead leadOf(unsigned char b)
{
    if (b < 0x80)
        return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// How many bytes at the start of p[0..n) agree with the valid sequence that
// p[0] begins (at most its length); 0 when p[0] begins none.
size_t agreeing(const unsigned char *p, size_t n, const Lead &lead)
{
    if (!lead.length)
        return 0;
    size_t k = 1;
    if (k < lead.length && k < n) {
        if (p[1] < lead.lo || p[1] > lead.hi)
            return 1;
        ++k;
    }
    while (k < lead.length && k < n && (p[k] & 0xC0) == 0x80)
        ++k;
    return k;
}
} // namespace

size_t validUtf8Length(const unsigned char *p, size_t n)
{
    size_t i = asciiPrefix(p, n);
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
#if defined(__SSE2__)
            // Text mixing scripts turns from ASCII to not every few bytes:
            // one look at the next 16 finds the turn, and only a longer
            // stretch of ASCII goes to the wide search.
            if (n - i >= 16) {
                const auto m = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))));
                if (m) {
                    i += size_t(__builtin_ctz(m));
                } else {
                    i += 16;
                    i += asciiPrefix(p + i, n - i);
                }
                continue;
            }
#endif
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) { // two bytes, the most common case
            if (n - i < 2 || (p[i + 1] & 0xC0) != 0x80)
                return i;
            i += 2;
            continue;
        }
        const Lead lead = leadOf(b);
        if (!lead.length || agreeing(p + i, n - i, lead) < lead.length)
            return i;
        i += lead.length;
    }
    return n;
}

size_t unfinishedUtf8Tail(const unsigned char *p, size_t n)
{
    // Only the last byte that is not a continuation byte can begin it.
    for (size_t k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char b = p[n - k];
        if ((b & 0xC0) == 0x80)
            continue;
        const Lead lead = leadOf(b);
        return lead.length > k && agreeing(p + n - k, k, lead) == k ? k : 0;
    }
    return 0;
}

void appendUtf8Or1252(const unsigned char *p, size_t n, GrowBuffer &out)
{
    size_t i = 0;
    while (i < n) {
        const size_t valid = validUtf8Length(p + i, n - i);
        out.append(p + i, valid);
        i += valid;
        if (i < n)
            Wtf8::appendCodePoint(windows1252(p[i++]), out);
    }
}

char16_t windows1252(unsigned char b)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
}

void Utf16Decoder::flushHigh(GrowBuffer &out)
{
    Wtf8::appendCodePoint(high_, out); // a lone high surrogate
    for (; crsAfterHigh_; --crsAfterHigh_)
        out.push('\r');
    high_ = 0;
}

void Utf16Decoder::unit(char16_t u, GrowBuffer &out)
{
    if (high_) {
        if (u == u'\r') {
            ++crsAfterHigh_; // deleted if a low surrogate follows
            return;
        }
        if (u >= 0xDC00 && u < 0xE000) {
            Wtf8::appendCodePoint(0x10000 + ((char32_t(high_) - 0xD800) << 10) + (u - 0xDC00), out);
            high_ = 0;
            crsAfterHigh_ = 0;
            return;
        }
        flushHigh(out);
    }
    if (u >= 0xD800 && u < 0xDC00)
        high_ = u;
    else
        Wtf8::appendCodePoint(u, out);
}

void Utf16Decoder::feed(const unsigned char *p, size_t n, GrowBuffer &out)
{
    size_t i = 0;
    if (haveByte_ && n) {
        unit(bigEndian_ ? char16_t((byte_ << 8) | p[0]) : char16_t(byte_ | (p[0] << 8)), out);
        haveByte_ = false;
        i = 1;
    }
#if defined(__SSE2__)
    // Eight units at a time while they are all ASCII.
    const __m128i highBits = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (bigEndian_)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        if (high_ || _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, highBits), zero)) != 0xFFFF) {
            for (const size_t stop = i + 16; i < stop; i += 2)
                unit(bigEndian_ ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8)), out);
            continue;
        }
        alignas(16) unsigned char packed[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(packed), _mm_packus_epi16(v, v));
        out.append(packed, 8);
        i += 16;
    }
#endif
    for (; i + 1 < n; i += 2)
        unit(bigEndian_ ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8)), out);
    if (i < n) {
        byte_ = p[i];
        haveByte_ = true;
    }
}

void Utf16Decoder::finish(GrowBuffer &out)
{
    if (high_)
        flushHigh(out);
    if (haveByte_) {
        Wtf8::appendCodePoint(0xFFFD, out);
        haveByte_ = false;
    }
}

} // namespace TextDecoders
