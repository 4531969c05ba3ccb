#pragma once
// A load as the tracker's start-up makes it: into memory the process has not used before. Left
// alone, the allocator keeps a heavy year's freed spans and hands the next load pages it already
// holds, while a decade's spans, too large to keep, come in new pages every time; so each run's
// memory goes back to the system between runs, outside the timing, and both sizes pay for their
// pages as start-up does.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ledger/store.h"

namespace lumbrel::bench {

// Also counts the fastest single load, in seconds, as "fastest": on a machine shared with others
// a half-second load is more often slowed for part of its run than a short one, so medians of
// different lengths are not alike, while the fastest runs of each are.
inline void loadAsAtStartUp(benchmark::State& state, const std::string& path, std::size_t spans) {
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::optional<result<ledger>> loaded;
        loaded.emplace(load(path));
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!*loaded || loaded->value().History.size() != spans) {
            state.SkipWithError(*loaded ? "spans lost" : loaded->err().text.c_str());
            return;
        }
        state.PauseTiming();
        loaded.reset();
        (void)malloc_trim(0);
        state.ResumeTiming();
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * bytes));
    state.counters["MB"] = bytes / 1e6;
    state.counters["fastest"] = fastest;
}

// The smallest of the repetitions' figures, as an aggregate beside the median.
inline double smallest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace lumbrel::bench
