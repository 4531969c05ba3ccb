#pragma once
// A load as the tracker's start-up makes it: into memory the process has not used before. Left
// alone, the allocator keeps a heavy year's freed spans and hands the next load pages it already
// holds, while a decade's spans, too large to keep, come in new pages every time; so each run's
// memory goes back to the system between runs, outside the timing, and both sizes pay for their
// pages as start-up does.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ledger/history/store.h"

namespace lumbrel::bench {

inline void loadAsAtStartUp(benchmark::State& state, const std::string& path, std::size_t spans) {
    for (auto _ : state) {
        std::optional<result<ledger>> loaded;
        loaded.emplace(load(path));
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
}

}  // namespace lumbrel::bench
