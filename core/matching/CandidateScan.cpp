/*
 * Finds the next position in a byte range where a search may succeed, and chooses what that search
 * looks for. chooseProbes picks up to three offsets of the needle whose bytes are rarest in the
 * given ByteCounts, and chooseLeads picks which bytes beyond ASCII must also stop the scan; both
 * fill a ScanPlan. findCandidate then runs the AVX2 scan when the processor has it, then the
 * 16-byte SSE2 scan, and finishes the rest byte by byte with the same tests.
 */
#include "core/matching/CandidateScan.h"

#include "core/matching/CandidateScanLoop.h"

#include <cstring>
#include <initializer_list>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {
// The vector operations scanLoop is built from, over 16-byte SSE2 registers.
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

const char *scanCandidates16(const ScanPlan &plan, const char *p, const char *e, bool &found, ScanCount &count)
{
    return scanLoop<Sse2>(plan, p, e, found, count);
}
#else
// Without SSE2 nothing is scanned here: found stays false and p comes back unchanged, so the byte
// loop in findCandidate covers the whole range.
const char *scanCandidates16(const ScanPlan &, const char *p, const char *, bool &found, ScanCount &)
{
    found = false;
    return p;
}
#endif

bool needleAt(const ScanPlan &plan, const char *p) { return verifyNeedle(plan, p); }

namespace {
// OR-ing in 0x20 folds 'A'..'Z' onto 'a'..'z', so one range test covers both cases.
bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Rough frequency rank of a byte in ordinary text and logs: higher is more common.
int commonness(unsigned char c)
{
    static const char *const order = " etaoinsrhldcumfpgwybvkxjqz0123456789:-./_=,ETAOINSRHLDCUMFPGWYBVKXJQZ";
    const char *hit = c ? std::strchr(order, c) : nullptr;
    // A byte in the string ranks by how far from its end it sits, plus 10 (the space ranks
    // highest). Other ASCII bytes rank 5 and bytes beyond ASCII rank 1. The zero byte is kept from
    // strchr, which would match the string's terminator.
    return hit ? int(std::strlen(order) - size_t(hit - order)) + 10 : (c < 0x80 ? 5 : 1);
}
} // namespace

void ByteCounts::add(const char *p, const char *e)
{
    total += quint64(e - p);
    for (; p < e; ++p)
        ++n[static_cast<unsigned char>(*p)];
}

void chooseProbes(ScanPlan &plan, const ByteCounts &counts, bool third)
{
    const size_t n = plan.length;
    if (!n)
        return;
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(plan.needle[i]); };
    // The bits in which the bytes a place of the needle takes may differ.
    auto maskAt = [&](size_t i) -> unsigned char {
        if (plan.masks)
            return plan.masks[i];
        return !plan.matchCase && isAsciiLetter(byteAt(i)) ? 0x20 : 0;
    };
    // Sums f over the bytes that agree with place i: the needle's byte less
    // any of the mask's bits.
    auto overForms = [&](size_t i, auto f) {
        const unsigned char c = byteAt(i), m = maskAt(i);
        quint64 sum = 0;
        // Walks every submask of m down to zero. For a letter without matchCase (m = 0x20) it sums
        // f over 'a' and 'A': the needle's byte with and without bit 0x20.
        for (unsigned sub = m;; sub = (sub - 1) & m) {
            sum += quint64(f(static_cast<unsigned char>(c & ~sub)));
            if (!sub)
                break;
        }
        return sum;
    };
    auto seen = [&](size_t i) { return overForms(i, [&](unsigned char c) { return counts.n[c]; }); };
    auto rank = [&](size_t i) { return overForms(i, [](unsigned char c) { return commonness(c); }); };
    // The rarest place not taken, a byte unlike the taken ones' first; as
    // rare as another, the one farther from the first probe (neighbours in
    // text go together).
    auto pick = [&](std::initializer_list<size_t> taken) {
        size_t best = n;
        bool bestUnlike = false;
        for (size_t i = 0; i < n; ++i) {
            bool free = true, unlike = true;
            for (size_t t : taken) {
                free = free && t != i;
                unlike = unlike && byteAt(t) != byteAt(i);
            }
            if (!free)
                continue;
            auto key = [&](size_t j) {
                const size_t from = taken.size() ? *taken.begin() : 0;
                return std::make_tuple(seen(j), rank(j), n - (j > from ? j - from : from - j)); // farther is less
            };
            // Prefers a place whose byte differs from every taken place's byte. Among equals it
            // takes the smallest key: fewest bytes seen, then lowest commonness, then the greatest
            // distance from the first taken place.
            if (best == n || (unlike && !bestUnlike) || (unlike == bestUnlike && key(i) < key(best))) {
                best = i;
                bestUnlike = unlike;
            }
        }
        return best;
    };
    const size_t first = pick({});
    const size_t second = n == 1 ? first : pick({first});
    const quint64 pair = seen(first) * seen(second), all = counts.total * counts.total;
    // A third probe is used, with three or more bytes, when asked for. It is also used when at
    // least 1024 bytes were counted and the first two probes' bytes appear together more often
    // than 1 in 4096. With total = 10000, pair must exceed 24414; 200 sightings each give 40000.
    plan.thirdProbe = n >= 3 && (third || (counts.total >= 1024 && pair * 4096 > all));
    // Without a third probe, probe3 repeats the first probe.
    const size_t last = plan.thirdProbe ? pick({first, second}) : first;
    auto setProbe = [&](size_t i, size_t &offset, unsigned char &byte, unsigned char &orMask) {
        offset = i;
        byte = byteAt(i);
        orMask = maskAt(i);
    };
    setProbe(first, plan.probe1, plan.probe1Byte, plan.probe1Or);
    setProbe(second, plan.probe2, plan.probe2Byte, plan.probe2Or);
    setProbe(last, plan.probe3, plan.probe3Byte, plan.probe3Or);
}

// Compares offsets only; probe3 counts only when a third probe is used.
bool sameProbes(const ScanPlan &a, const ScanPlan &b)
{
    return a.probe1 == b.probe1 && a.probe2 == b.probe2 && a.thirdProbe == b.thirdProbe
           && (!a.thirdProbe || a.probe3 == b.probe3);
}

void chooseLeads(ScanPlan &plan, const QList<QByteArray> &characters)
{
    QList<QByteArray> starts;
    bool short1 = false;
    for (const QByteArray &c : characters) {
        short1 = short1 || c.size() < 2;
        if (!starts.contains(c.left(2)))
            starts.append(c.left(2));
    }
    // Distinct two-byte prefixes decide the mode. Two is used only when there are at most two
    // prefixes and every character has at least two bytes; a single prefix fills both lead pairs.
    // Any other case stops at every byte beyond ASCII.
    plan.leads = starts.isEmpty()                  ? ScanPlan::Leads::None
                 : starts.size() <= 2 && !short1 ? ScanPlan::Leads::Two
                                                 : ScanPlan::Leads::AnyHigh;
    if (plan.leads != ScanPlan::Leads::Two)
        return;
    plan.lead1 = starts[0][0];
    plan.next1 = starts[0][1];
    plan.lead2 = starts.value(1, starts[0])[0];
    plan.next2 = starts.value(1, starts[0])[1];
}

const char *findCandidate(const ScanPlan &plan, const char *p, const char *e, ScanCount &count)
{
    bool found = false;
    if (haveScan32()) {
        p = scanCandidates32(plan, p, e, found, count);
        // A scan that found a candidate, or paused with count, ends the search here; otherwise p
        // is where the next scan starts.
        if (found || count.paused)
            return p;
    }
    p = scanCandidates16(plan, p, e, found, count);
    if (found || count.paused)
        return p;
    const size_t m = plan.length;
    // A character's first byte at the very end stops the scan, its second
    // byte unseen.
    auto begins = [&](const char *at, char lead, char next) { return *at == lead && (at + 1 >= e || at[1] == next); };
    for (; p < e; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // A CR not followed by LF, including one at the range's end, is returned as a candidate.
        if (c == '\r' && (p + 1 >= e || p[1] != '\n'))
            return p;
        if (c >= 0x80 && (plan.leads == ScanPlan::Leads::AnyHigh
                          || (plan.leads == ScanPlan::Leads::Two
                              && (begins(p, plan.lead1, plan.next1) || begins(p, plan.lead2, plan.next2)))))
            return p;
        // The needle is tried only where all m of its bytes lie before e.
        if (m && size_t(e - p) >= m && needleAt(plan, p))
            return p;
    }
    return e;
}

bool haveScan32()
{
#if defined(__x86_64__)
    // The AVX2 check is done once and kept in a static.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}
