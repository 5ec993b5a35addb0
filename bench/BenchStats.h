#pragma once
// What the benches that repeat a timing share: how many times (BENCH_REPS
// in the environment) and the median of the times with their range.
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace BenchStats {

// BENCH_REPS when it is a positive number, else `fallback`.
inline int reps(int fallback)
{
    const char *r = std::getenv("BENCH_REPS");
    return r && std::atoi(r) > 0 ? std::atoi(r) : fallback;
}

struct Spread {
    double median, low, high;
};

// v must not be empty.
inline Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double mid = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {mid, v.front(), v.back()};
}

} // namespace BenchStats
