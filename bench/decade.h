#pragma once
// A decade of heavy use, 2,500,000 spans, takes a gigabyte of memory and minutes of set-up, so
// those runs are registered only when LUMBREL_BENCH_DECADE is set (bench/table.sh sets it); the
// quick run of every benchmark in scripts/test.sh leaves them out.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

#include "bench/generated_history.h"

namespace lumbrel::bench {

inline constexpr std::int64_t decadeSpans = 2'500'000;

inline bool decadeRuns() {
    const char* value = std::getenv("LUMBREL_BENCH_DECADE");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

// The decade's history, built once for every benchmark that uses it.
inline const ledger& decadeHistory() {
    static const ledger history = generatedHistory(static_cast<std::size_t>(decadeSpans), benchNow());
    return history;
}

// Adds the decade's size to a benchmark's arguments when the decade runs.
inline void withDecade(benchmark::internal::Benchmark* b) {
    if (decadeRuns()) {
        b->Arg(decadeSpans);
    }
}

}  // namespace lumbrel::bench
