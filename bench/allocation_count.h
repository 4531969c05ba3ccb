#pragma once
// Counts calls of operator new in the benchmark program, so a benchmark can show that a hot
// path allocates nothing.

#include <cstddef>

namespace lumbrel::bench {

std::size_t allocationCount();

}  // namespace lumbrel::bench
