#pragma once
// Counts calls of operator new in the benchmark program, so a benchmark can show that a hot
// path allocates nothing, and follows the bytes held through operator new, so a benchmark can
// show the most memory a piece of work took.

#include <cstddef>

namespace lumbrel::bench {

std::size_t allocationCount();

// Bytes allocated through operator new and not yet freed (as the allocator sized them).
std::size_t liveBytes();
// The most that liveBytes() reached since the last resetPeakBytes().
std::size_t peakBytes();
void resetPeakBytes();

}  // namespace lumbrel::bench
