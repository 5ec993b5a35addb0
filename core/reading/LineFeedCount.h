#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The number of line feeds in [b, e): what a line's number is made of. Runs
// at many bytes a cycle (32 at a time where the processor has AVX2), since
// a run that keeps lines counts every byte.
uint64_t countLineFeeds(const char *b, const char *e);

// Line feeds are also counted in steps of this many bytes, so that a line's
// number can be found from the nearest step before it rather than from the
// block's start.
constexpr size_t LineFeedMarkStride = 4096;

// countLineFeeds over [b, b + n), writing to `marks` the count before each
// multiple of LineFeedMarkStride bytes: marks[i] is the number of line feeds
// in [b, b + i * LineFeedMarkStride), for every such offset from 0 to n, n
// included (n / LineFeedMarkStride + 1 marks).
uint64_t countLineFeedsMarked(const char *b, size_t n, std::vector<uint32_t> &marks);
