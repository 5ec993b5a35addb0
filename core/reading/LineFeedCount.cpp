#include "core/reading/LineFeedCount.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint64_t countEach(const char *b, const char *e)
{
    uint64_t n = 0;
    for (; b < e; ++b)
        n += *b == '\n';
    return n;
}

#if defined(__x86_64__)
// The last e - b (< 16) bytes of a range that began at `from`: from the 16
// bytes that end at e when the range is that long, else one by one.
uint64_t tail16(const char *b, const char *e, const char *from)
{
    const int rest = int(e - b);
    if (rest == 0)
        return 0;
    if (e - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(e - 16));
        const unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        return uint64_t(__builtin_popcount(bits >> (16 - rest)));
    }
    return countEach(b, e);
}

// Up to 255 vectors add their matches bytewise (each match is -1) before a
// lane could overflow; then the sums of the lanes are taken at once.
uint64_t count16(const char *b, const char *e, const char *from)
{
    uint64_t n = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    while (e - b >= 16) {
        __m128i sums = _mm_setzero_si128();
        for (int k = 0; k < 255 && e - b >= 16; ++k, b += 16)
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b)), lf));
        const __m128i wide = _mm_sad_epu8(sums, _mm_setzero_si128());
        n += uint64_t(_mm_cvtsi128_si64(wide)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
    }
    return n + tail16(b, e, from);
}

__attribute__((target("avx2"))) uint64_t count32(const char *b, const char *e)
{
    const char *const from = b;
    uint64_t n = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    while (e - b >= 32) {
        __m256i sums = _mm256_setzero_si256();
        for (int k = 0; k < 255 && e - b >= 32; ++k, b += 32)
            sums = _mm256_sub_epi8(sums,
                                   _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)), lf));
        const __m256i wide = _mm256_sad_epu8(sums, _mm256_setzero_si256());
        const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
        n += uint64_t(_mm_cvtsi128_si64(half)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    }
    return n + count16(b, e, from);
}

const bool HaveAvx2 = __builtin_cpu_supports("avx2");
#else
uint64_t count16(const char *b, const char *e, const char *) { return countEach(b, e); }
#endif

} // namespace

uint64_t countLineFeeds(const char *b, const char *e)
{
#if defined(__x86_64__)
    if (HaveAvx2)
        return count32(b, e);
#endif
    return count16(b, e, b);
}

uint64_t countLineFeedsMarked(const char *b, size_t n, std::vector<uint32_t> &marks)
{
    marks.clear();
    uint64_t total = 0;
    for (size_t at = 0;;) {
        marks.push_back(uint32_t(total));
        const size_t step = std::min(n - at, LineFeedMarkStride);
        total += countLineFeeds(b + at, b + at + step);
        at += step;
        // A short step ends at n; after a whole one, the mark at its end is still to come.
        if (step < LineFeedMarkStride)
            return total;
    }
}
