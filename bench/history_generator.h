#pragma once
// A heavy user's year: about 250,000 spans, ending today, in the machine's local zone.

#include <vector>

#include "ledger/ledger.h"

namespace lumbrel::bench {

inline constexpr std::size_t heavyYearSpans = 250'000;

// Spans back to back, oldest first, the last one ending at `end`.
std::vector<entry> generatedHistory(const instant& end, std::size_t count = heavyYearSpans);

}  // namespace lumbrel::bench
