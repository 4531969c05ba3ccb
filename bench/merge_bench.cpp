// Joining two heavy years (250,000 spans each), beside loading both: `lumbrel merge` and the
// tracker's offer load every file, merge, then write. Two shapes: a copy left by an earlier run
// (the same spans up to some moment), and two PCs tracked side by side all year, so that nearly
// every span of one overlaps spans of the other and is cut.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <optional>

#include "bench/generated_history.h"
#include "ledger/history/merge.h"
#include "ledger/history/store.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

enum class pair { earlierCopy, twoPCs };

// The two files, written once per process.
struct mergeFiles {
    std::string first;
    std::string second;
};

const mergeFiles& filesFor(pair shape) {
    static const fs::path folder = [] {
        const fs::path p = fs::temp_directory_path() / ("lumbrel-merge-bench-" + std::to_string(randomName()));
        fs::create_directories(p);
        return p;
    }();
    static std::optional<mergeFiles> made[2];
    std::optional<mergeFiles>& slot = made[static_cast<int>(shape)];
    if (!slot) {
        const ledger year = generatedHistory(heavyYearSpans, benchNow());
        ledger other;
        switch (shape) {
            case pair::earlierCopy:
                // The same history as it stood a tenth of the spans earlier.
                other = year;
                other.History.truncate(heavyYearSpans - heavyYearSpans / 10);
                break;
            case pair::twoPCs:
                // Another machine's year: spans of the same shape, a minute later.
                other = generatedHistory(heavyYearSpans, benchNow() + std::chrono::seconds(61));
                break;
        }
        const std::string name = shape == pair::earlierCopy ? "copy" : "pcs";
        slot = mergeFiles{(folder / (name + "-a.json")).string(), (folder / (name + "-b.json")).string()};
        (void)save(year, slot->first);
        (void)save(other, slot->second);
    }
    return *slot;
}

// Loads both as start-up does; with `merge`, merges them too.
void loadBoth(benchmark::State& state, bool merge) {
    const mergeFiles& files = filesFor(static_cast<pair>(state.range(0)));
    std::size_t spans = 0;
    for (auto _ : state) {
        std::optional<result<ledger>> a;
        std::optional<result<ledger>> b;
        std::optional<mergeOutcome> merged;
        a.emplace(load(files.first));
        b.emplace(load(files.second));
        if (!*a || !*b) {
            state.SkipWithError("load failed");
            return;
        }
        if (merge) {
            const ledger* inputs[] = {&a->value(), &b->value()};
            merged.emplace(mergeHistories(inputs));
            spans = merged->merged.History.size();
        }
        state.PauseTiming();
        merged.reset();
        a.reset();
        b.reset();
        (void)malloc_trim(0);
        state.ResumeTiming();
    }
    if (merge) {
        state.counters["spans"] = static_cast<double>(spans);
    }
}

void BM_LoadTwoHistories(benchmark::State& state) { loadBoth(state, false); }
void BM_LoadAndMergeTwoHistories(benchmark::State& state) { loadBoth(state, true); }
BENCHMARK(BM_LoadTwoHistories)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndMergeTwoHistories)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The merge alone, on histories already in memory.
void BM_MergeTwoHistories(benchmark::State& state) {
    const mergeFiles& files = filesFor(static_cast<pair>(state.range(0)));
    const ledger a = load(files.first).value();
    const ledger b = load(files.second).value();
    const ledger* inputs[] = {&a, &b};
    for (auto _ : state) {
        benchmark::DoNotOptimize(mergeHistories(inputs).merged.History.size());
    }
}
BENCHMARK(BM_MergeTwoHistories)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
