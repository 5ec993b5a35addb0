#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The number of line feeds in [b, e): what a line's number is made of. Runs
// at many bytes a cycle, since a run that keeps lines counts every byte.
inline uint64_t countLineFeeds(const char *b, const char *e)
{
    uint64_t n = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (e - b >= 16) {
        // Up to 255 blocks of 16 bytes add their matches bytewise (each
        // match is -1), then the sums of the lanes are taken at once.
        __m128i sums = _mm_setzero_si128();
        for (int k = 0; k < 255 && e - b >= 16; ++k, b += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i wide = _mm_sad_epu8(sums, _mm_setzero_si128());
        n += uint64_t(_mm_cvtsi128_si32(wide)) + uint64_t(_mm_cvtsi128_si32(_mm_srli_si128(wide, 8)));
    }
#endif
    for (; b < e; ++b)
        n += *b == '\n';
    return n;
}
