#include "core/CandidateScan.h"

#include "core/CandidateScanLoop.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {
struct Sse2 {
    using Reg = __m128i;
    static constexpr size_t Width = 16;
    static Reg load(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static Reg splat(char c) { return _mm_set1_epi8(c); }
    static Reg eq(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
    static Reg orr(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg both(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg andNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    static unsigned mask(Reg a) { return unsigned(_mm_movemask_epi8(a)); }
};
} // namespace

const char *scanCandidates16(const ScanPlan &plan, const char *p, const char *e, bool &found)
{
    return scanLoop<Sse2>(plan, p, e, found);
}
#else
const char *scanCandidates16(const ScanPlan &, const char *p, const char *, bool &found)
{
    found = false;
    return p;
}
#endif

bool needleAt(const ScanPlan &plan, const char *p) { return verifyNeedle(plan, p); }

bool haveScan32()
{
#if defined(__x86_64__)
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}
