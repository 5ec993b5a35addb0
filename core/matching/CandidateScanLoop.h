#pragma once
// The vector loop of the candidate scan, written once for any vector width.
// Each including file supplies the vector operations (V) and is compiled for
// the instruction set they need; everything here has internal linkage so
// that no copy built for one instruction set is shared with another.
#include "core/matching/CandidateScan.h"
#include "core/text/AsciiFold.h"

#include <cstring>

namespace {

inline bool verifyNeedle(const ScanPlan &plan, const char *p)
{
    if (plan.masks) {
        for (size_t j = 0; j < plan.length; ++j)
            if ((static_cast<unsigned char>(p[j]) | plan.masks[j]) != static_cast<unsigned char>(plan.needle[j]))
                return false;
        return true;
    }
    if (plan.matchCase)
        return std::memcmp(p, plan.needle, plan.length) == 0;
    for (size_t j = 0; j < plan.length; ++j)
        if (asciiLower(static_cast<unsigned char>(p[j])) != static_cast<unsigned char>(plan.needle[j]))
            return false;
    return true;
}

template <class V>
const char *scanLoop(const ScanPlan &plan, const char *p, const char *e, bool &found, ScanCount &count)
{
    using R = typename V::Reg;
    // Every load stays below e: the probes reach length - 1 bytes past a
    // vector's start, the line feed and lead checks one byte.
    const size_t reach = plan.length > 1 ? plan.length - 1 : 1;
    const R cr = V::splat('\r'), lf = V::splat('\n');
    const R b1 = V::splat(char(plan.probe1Byte)), o1 = V::splat(char(plan.probe1Or));
    const R b2 = V::splat(char(plan.probe2Byte)), o2 = V::splat(char(plan.probe2Or));
    const R b3 = V::splat(char(plan.probe3Byte)), o3 = V::splat(char(plan.probe3Or));
    const R l1 = V::splat(plan.lead1), l2 = V::splat(plan.lead2);
    const R n1 = V::splat(plan.next1), n2 = V::splat(plan.next2);
    size_t missed = 0;
    found = false;
    // Whether the vector at q holds anything to look at closely: a carriage
    // return, a lead, or the probes agreeing. Most of a text holds none,
    // and is passed two vectors at a time on one test.
    const auto agreeAt = [&](const char *q, R a) {
        R agree = V::both(V::eq(V::orr(plan.probe1 ? V::load(q + plan.probe1) : a, o1), b1),
                          V::eq(V::orr(V::load(q + plan.probe2), o2), b2));
        if (plan.thirdProbe)
            agree = V::both(agree, V::eq(V::orr(V::load(q + plan.probe3), o3), b3));
        return agree;
    };
    const auto anyAt = [&](const char *q) {
        const R a = V::load(q);
        R any = V::eq(a, cr);
        if (plan.leads == ScanPlan::Leads::Two)
            any = V::orr(any, V::orr(V::eq(a, l1), V::eq(a, l2)));
        else if (plan.leads == ScanPlan::Leads::AnyHigh)
            any = V::orr(any, a);
        if (plan.length)
            any = V::orr(any, agreeAt(q, a));
        return any;
    };
    while (e - p >= ptrdiff_t(V::Width + reach)) {
        while (e - p >= ptrdiff_t(2 * V::Width + reach) && !V::mask(V::orr(anyAt(p), anyAt(p + V::Width))))
            p += 2 * V::Width;
        if (e - p < ptrdiff_t(V::Width + reach))
            break;
        const R a = V::load(p);
        // A carriage return counts unless a line feed follows it; the byte
        // after the vector's last one is looked at on its own.
        const unsigned lfAfter = V::mask(V::eq(a, lf)) >> 1 | (unsigned(p[V::Width] == '\n') << (V::Width - 1));
        unsigned special = V::mask(V::eq(a, cr)) & ~lfAfter;
        if (plan.leads == ScanPlan::Leads::Two) {
            const R a1 = V::load(p + 1);
            special |= V::mask(V::orr(V::both(V::eq(a, l1), V::eq(a1, n1)), V::both(V::eq(a, l2), V::eq(a1, n2))));
        } else if (plan.leads == ScanPlan::Leads::AnyHigh) {
            special |= V::mask(a);
        }
        const unsigned hits = plan.length ? V::mask(agreeAt(p, a)) : 0;
        for (unsigned all = special | hits; all; all &= all - 1) {
            const unsigned bit = unsigned(__builtin_ctz(all));
            if (((special >> bit) & 1u) || verifyNeedle(plan, p + bit)) {
                found = true;
                count.misses += missed;
                return p + bit;
            }
            ++missed;
        }
        p += V::Width;
        if (missed && count.misses + missed >= count.missLimit) {
            count.paused = true;
            break;
        }
    }
    count.misses += missed;
    return p;
}

} // namespace
