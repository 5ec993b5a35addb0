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

namespace {
#if defined(__x86_64__)
// The 32-byte check of UTF-8 by table lookups (after Keiser and Lemire,
// "Validating UTF-8 In Less Than One Instruction Per Byte"): each byte is
// judged with the three before it by three 16-entry tables, indexed by the
// high and low half of the byte before and the high half of the byte
// itself, whose entries are sets of the faults such a pair may show; a
// fault is a bit set in all three. The third and fourth bytes of a
// sequence are checked apart.
constexpr unsigned char TooShort = 1 << 0;  // a lead, then no continuation
constexpr unsigned char TooLong = 1 << 1;   // ASCII, then a continuation
constexpr unsigned char Overlong3 = 1 << 2; // E0 80..9F
constexpr unsigned char TooLarge = 1 << 3;  // F4 90..BF, F5..FF
constexpr unsigned char Surrogate = 1 << 4; // ED A0..BF
constexpr unsigned char Overlong2 = 1 << 5; // C0, C1
constexpr unsigned char TooLarge1000 = 1 << 6;
constexpr unsigned char Overlong4 = 1 << 6; // F0 80..8F
constexpr unsigned char TwoConts = 1 << 7;  // a continuation with none to continue
constexpr unsigned char Carry = TooShort | TooLong | TwoConts;

alignas(16) constexpr unsigned char FirstHigh[16] = {
    TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
    TwoConts, TwoConts, TwoConts, TwoConts,
    TooShort | Overlong2, TooShort, TooShort | Overlong3 | Surrogate,
    TooShort | TooLarge | TooLarge1000 | Overlong4};
alignas(16) constexpr unsigned char FirstLow[16] = {
    Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry,
    Carry | TooLarge, Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000 | Surrogate, Carry | TooLarge | TooLarge1000,
    Carry | TooLarge | TooLarge1000};
alignas(16) constexpr unsigned char SecondHigh[16] = {
    TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
    TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,
    TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,
    TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
    TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
    TooShort, TooShort, TooShort, TooShort};
// A byte above these, in the last three places, begins a sequence that
// the block cuts.
alignas(32) constexpr unsigned char LastMost[32] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0xEF, 0xDF, 0xBF};

__attribute__((target("avx2"))) __m256i table(const unsigned char (&t)[16])
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t)));
}

// The faults of the 32-byte block `in`, `before` the block ahead of it.
__attribute__((target("avx2"), always_inline)) inline __m256i blockFaults(__m256i before, __m256i in,
                                                                          __m256i firstHigh, __m256i firstLow,
                                                                          __m256i secondHigh)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i joined = _mm256_permute2x128_si256(before, in, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(in, joined, 15);
    const __m256i prev2 = _mm256_alignr_epi8(in, joined, 14);
    const __m256i prev3 = _mm256_alignr_epi8(in, joined, 13);
    const __m256i a = _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i b = _mm256_shuffle_epi8(firstLow, _mm256_and_si256(prev1, nibble));
    const __m256i c = _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble));
    const __m256i pairs = _mm256_and_si256(_mm256_and_si256(a, b), c);
    // A third or fourth byte of a sequence must be a continuation: there
    // the pair check sees TwoConts, and the two cancel.
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must, pairs);
}

// From `from`, where a character begins, to the first 64 bytes that are
// not all valid or the end of the last whole 64; backed up to where a
// character begins, so that everything before the answer is valid UTF-8
// and the answer is where a character does or may begin.
__attribute__((target("avx2"))) size_t validStretchesWide(const unsigned char *p, size_t n, size_t from)
{
    const __m256i firstHigh = table(FirstHigh), firstLow = table(FirstLow), secondHigh = table(SecondHigh);
    const __m256i lastMost = _mm256_load_si256(reinterpret_cast<const __m256i *>(LastMost));
    // What came before `from` is whole characters: as far as the check
    // can tell, the same as ASCII.
    __m256i prev = _mm256_setzero_si256();
    __m256i cut = _mm256_setzero_si256();
    size_t i = from;
    // Two blocks a turn, one test of their faults together: text that mixes
    // scripts changes from ASCII to not within most blocks, and a test a
    // block cost a mispredicted branch in every few. The last bytes, fewer
    // than 64, are left to the caller's byte-by-byte check.
    for (; i + 64 <= n; i += 64) {
        const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + 32));
        __m256i fault;
        if (!_mm256_movemask_epi8(_mm256_or_si256(in0, in1))) {
            fault = cut; // all ASCII: fine unless the block before cut a sequence
        } else {
            fault = _mm256_or_si256(blockFaults(prev, in0, firstHigh, firstLow, secondHigh),
                                    blockFaults(in0, in1, firstHigh, firstLow, secondHigh));
            cut = _mm256_subs_epu8(in1, lastMost);
        }
        if (!_mm256_testz_si256(fault, fault))
            break;
        prev = in1;
    }
    // Back to the start of a sequence that may run past i.
    for (size_t k = 1; k <= 3 && k <= i - from; ++k) {
        const unsigned char b = p[i - k];
        if ((b & 0xC0) == 0x80)
            continue;
        if (b >= 0xC0)
            return i - k;
        break;
    }
    return i;
}
#endif
} // namespace

size_t validUtf8Length(const unsigned char *p, size_t n)
{
    size_t i = asciiPrefix(p, n);
#if defined(__x86_64__)
    // Text beyond ASCII goes to the wide check; its tail, and the place
    // of a fault in it, to the byte-by-byte one below.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && n - i >= 64)
        i = validStretchesWide(p, n, i);
#endif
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

bool isWindows1252Character(char32_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return true;
    for (unsigned b = 0x80; b < 0xA0; ++b)
        if (windows1252(static_cast<unsigned char>(b)) == c)
            return true;
    return false;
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
