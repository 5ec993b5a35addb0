/*
 * Decodes raw source bytes into the store's form with a streaming UTF-8 validator, a Windows-1252
 * converter and a UTF-16 decoder. All three skip runs of ASCII through asciiPrefix, which uses
 * AVX2 when the CPU has it, SSE2 where the build has it, and a byte loop for the rest. The
 * validator and the UTF-16 decoder keep partial sequences in members between feed() calls, so
 * input may be split anywhere. The UTF-16 decoder needs finish() at the end to write a pending
 * surrogate or odd byte.
 */
#include "core/TextDecoders.h"

#include "core/GrowBuffer.h"
#include "core/Wtf8.h"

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
        // Four 32-byte loads are OR-ed so that one movemask tests all 128 bytes for a set high
        // bit; on a hit it stops at that stretch's start and leaves the finer loops to find the
        // byte.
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
    // Tested on the first call only; the answer is kept for the rest of the process.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        i = asciiStretchesWide(p, n);
#endif
#if defined(__SSE2__)
    // Starts where the AVX2 stretches stopped, or at 0, and narrows the search to 64-byte and then
    // 16-byte steps.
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
        // The lowest set mask bit is the first non-ASCII byte of the 16: m = 0b100 gives i + 2.
        if (m)
            return i + size_t(__builtin_ctz(unsigned(m)));
    }
#endif
    // Covers the tail under 16 bytes, or the whole input when SSE2 is absent.
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}
} // namespace

bool Utf8Validator::feed(const unsigned char *p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        // need_ counts the continuation bytes still due, and lo_ and hi_ bound the next one.
        if (need_ == 0) {
            i += asciiPrefix(p + i, n - i);
            if (i >= n)
                break;
            const unsigned char b = p[i++];
            lo_ = 0x80;
            hi_ = 0xBF;
            // C0 and C1 could only start overlong two-byte forms, so two-byte leads start at C2.
            if (b >= 0xC2 && b <= 0xDF) {
                need_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need_ = 2;
                // After E0 the next byte must be A0 or more, which excludes overlong forms; after
                // ED it stops at 9F, which excludes the surrogates.
                if (b == 0xE0)
                    lo_ = 0xA0;
                else if (b == 0xED)
                    hi_ = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                need_ = 3;
                // F0 needs 90 or more against overlong forms, and F4 allows up to 8F to stay below
                // U+110000; F5 and above fall to the else.
                if (b == 0xF0)
                    lo_ = 0x90;
                else if (b == 0xF4)
                    hi_ = 0x8F;
            } else {
                return false;
            }
        } else {
            const unsigned char b = p[i++];
            if (b < lo_ || b > hi_)
                return false;
            // Only the first continuation byte has a narrowed range; the rest take 80 to BF.
            lo_ = 0x80;
            hi_ = 0xBF;
            --need_;
        }
    }
    // True even in the middle of a sequence; finish() says whether a sequence was left open.
    return true;
}

char16_t windows1252(unsigned char b)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Bytes 0x80 to 0x9F go through the table; every other byte is the code point of its own
    // value.
    return (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
}

void appendWindows1252(const unsigned char *p, size_t n, GrowBuffer &out)
{
    size_t i = 0;
    while (i < n) {
        // ASCII runs are copied as they are, and each high byte after a run is encoded on its own
        // until the next ASCII byte.
        const size_t run = asciiPrefix(p + i, n - i);
        out.append(p + i, run);
        i += run;
        while (i < n && p[i] >= 0x80)
            Wtf8::appendCodePoint(windows1252(p[i++]), out);
    }
}

void Utf16Decoder::unit(char16_t u, GrowBuffer &out)
{
    if (high_) {
        if (u >= 0xDC00 && u < 0xE000) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            Wtf8::appendCodePoint(0x10000 + ((char32_t(high_) - 0xD800) << 10) + (u - 0xDC00), out);
            high_ = 0;
            return;
        }
        Wtf8::appendCodePoint(high_, out); // lone high surrogate
        high_ = 0;
    }
    // A high surrogate waits for the next unit; a lone low surrogate is written as it is.
    if (u >= 0xD800 && u < 0xDC00)
        high_ = u;
    else
        Wtf8::appendCodePoint(u, out);
}

void Utf16Decoder::feed(const unsigned char *p, size_t n, GrowBuffer &out)
{
    size_t i = 0;
    // An odd byte left by the last call pairs with this call's first byte.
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
        // Swaps the two bytes of each unit, so both byte orders are tested and packed the same
        // way.
        if (bigEndian_)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        // Falls back to units one at a time when a surrogate is pending or any unit is 0x80 or
        // above; the compare works on 16-bit lanes, so eight ASCII units give a mask of 0xFFFF.
        if (high_ || _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, highBits), zero)) != 0xFFFF) {
            for (const size_t stop = i + 16; i < stop; i += 2)
                unit(bigEndian_ ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8)), out);
            continue;
        }
        alignas(16) unsigned char packed[16];
        // packus narrows each unit to one byte, and the first 8 of the 16 packed bytes are the
        // eight characters.
        _mm_store_si128(reinterpret_cast<__m128i *>(packed), _mm_packus_epi16(v, v));
        out.append(packed, 8);
        i += 16;
    }
#endif
    for (; i + 1 < n; i += 2)
        unit(bigEndian_ ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8)), out);
    // An odd last byte waits for the next feed() or for finish().
    if (i < n) {
        byte_ = p[i];
        haveByte_ = true;
    }
}

void Utf16Decoder::finish(GrowBuffer &out)
{
    // A surrogate that was never paired is written first, then U+FFFD for a dangling byte.
    if (high_) {
        Wtf8::appendCodePoint(high_, out);
        high_ = 0;
    }
    if (haveByte_) {
        Wtf8::appendCodePoint(0xFFFD, out);
        haveByte_ = false;
    }
}

} // namespace TextDecoders
