/*
 * Finds the next spot in a byte range that the line filter must look at closely. findCandidate
 * tries the 32-byte vector scan when the processor has it, then the 16-byte one, each resuming
 * where the last stopped, and finishes the short tail byte by byte. chooseProbes and chooseLeads
 * fill the ScanPlan beforehand: the two needle bytes the vector scans test first, and the lead
 * bytes they stop at.
 */
#include "core/CandidateScan.h"

#include "core/CandidateScanLoop.h"

#include <cstring>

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

const char *scanCandidates16(const ScanPlan &plan, const char *p, const char *e, bool &found, size_t &misses)
{
    return scanLoop<Sse2>(plan, p, e, found, misses);
}
#else
// Without SSE2 it consumes nothing and reports no candidate, so findCandidate's byte loop covers
// the whole range.
const char *scanCandidates16(const ScanPlan &, const char *p, const char *, bool &found, size_t &)
{
    found = false;
    return p;
}
#endif

bool needleAt(const ScanPlan &plan, const char *p) { return verifyNeedle(plan, p); }

namespace {
// Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z', so one range test covers both cases; '@' becomes
// '`' and fails.
bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Rough frequency rank of a byte in ordinary text and logs: higher is more common.
int commonness(unsigned char c)
{
    // Scores by position among the 70 listed bytes: ' ' gets 80, 'e' 79, 'Z' 11; other ASCII bytes
    // get 5 and bytes from 0x80 get 1. Byte 0 is kept from strchr, which would find the
    // terminator.
    static const char *const order = " etaoinsrhldcumfpgwybvkxjqz0123456789:-./_=,ETAOINSRHLDCUMFPGWYBVKXJQZ";
    const char *hit = c ? std::strchr(order, c) : nullptr;
    return hit ? int(std::strlen(order) - size_t(hit - order)) + 10 : (c < 0x80 ? 5 : 1);
}
} // namespace

void chooseProbes(ScanPlan &plan)
{
    const size_t n = plan.length;
    if (!n)
        return;
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(plan.needle[i]); };
    // Without match case the probe hits both cases of a letter, so both ranks are added: 'k'
    // scores 58 + 15.
    auto rank = [&](size_t i) {
        const unsigned char c = byteAt(i);
        int r = commonness(c);
        if (!plan.matchCase && isAsciiLetter(c))
            r += commonness(c ^ 0x20);
        return r;
    };
    // Strict < keeps the earliest of equally rare bytes. For "ezq" with match case the ranks are
    // 79, 54, 55, so first is offset 1.
    size_t first = 0;
    for (size_t i = 1; i < n; ++i)
        if (rank(i) < rank(first))
            first = i;
    // Seeded with the last offset (or 0 when the last is first) so that, without a rarer byte, the
    // probes lie far apart; a one-byte needle gets the same probe twice.
    size_t second = first == n - 1 ? 0 : n - 1;
    for (size_t i = 0; i < n; ++i)
        if (i != first && rank(i) < rank(second))
            second = i;
    if (n == 1)
        second = first;
    auto setProbe = [&](size_t i, size_t &offset, unsigned char &byte, unsigned char &orMask) {
        offset = i;
        byte = byteAt(i);
        orMask = (!plan.matchCase && isAsciiLetter(byte)) ? 0x20 : 0;
    };
    setProbe(first, plan.probe1, plan.probe1Byte, plan.probe1Or);
    setProbe(second, plan.probe2, plan.probe2Byte, plan.probe2Or);
}

void chooseLeads(ScanPlan &plan, const QList<QByteArray> &characters)
{
    QList<char> leads;
    for (const QByteArray &c : characters)
        if (!leads.contains(c[0]))
            leads.append(c[0]);
    plan.leads = leads.isEmpty()       ? ScanPlan::Leads::None
                 : leads.size() <= 2 ? ScanPlan::Leads::Two
                                     : ScanPlan::Leads::AnyHigh;
    plan.lead1 = leads.value(0);
    plan.lead2 = leads.value(1, plan.lead1);
}

const char *findCandidate(const ScanPlan &plan, const char *p, const char *e, size_t &misses)
{
    bool found = false;
    if (haveScan32()) {
        p = scanCandidates32(plan, p, e, found, misses);
        if (found)
            return p;
    }
    p = scanCandidates16(plan, p, e, found, misses);
    if (found)
        return p;
    const size_t m = plan.length;
    for (; p < e; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // A carriage return at the range's end counts, since the byte after it is not in view.
        if (c == '\r' && (p + 1 >= e || p[1] != '\n'))
            return p;
        if (c >= 0x80 && (plan.leads == ScanPlan::Leads::AnyHigh
                          || (plan.leads == ScanPlan::Leads::Two && (*p == plan.lead1 || *p == plan.lead2))))
            return p;
        if (m && size_t(e - p) >= m && needleAt(plan, p))
            return p;
    }
    return e;
}

bool haveScan32()
{
#if defined(__x86_64__)
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}
