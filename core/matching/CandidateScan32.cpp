// Built with 32-byte vector instructions; only called where the processor
// has them (haveScan32).
#include "core/matching/CandidateScan.h"

#include "core/matching/CandidateScanLoop.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {
// The vector operations scanLoop needs, over 32-byte AVX2 registers.
struct Avx2 {
    using Reg = __m256i;
    static constexpr size_t Width = 32;
    static Reg load(const char *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static Reg splat(char c) { return _mm256_set1_epi8(c); }
    static Reg eq(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
    static Reg orr(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg both(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    // Computes (~a) & b: it is the first argument that is inverted.
    static Reg andNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    // One bit per byte, the byte's top bit, so 32 bits fill an unsigned; scanLoop relies on this
    // when it shifts by Width - 1.
    static unsigned mask(Reg a) { return unsigned(_mm256_movemask_epi8(a)); }
};
} // namespace

const char *scanCandidates32(const ScanPlan &plan, const char *p, const char *e, bool &found, ScanCount &count)
{
    return scanLoop<Avx2>(plan, p, e, found, count);
}
#else
// Built without AVX2, it scans nothing: found is false and p is returned, leaving all of [p, e) to
// the caller.
const char *scanCandidates32(const ScanPlan &, const char *p, const char *, bool &found, ScanCount &)
{
    found = false;
    return p;
}
#endif
