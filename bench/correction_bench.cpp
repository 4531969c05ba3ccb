// Correcting an hour of tracked time in a heavy user's year: the correction itself, with the time
// order of the spans checked again as the next report needs it, against one save (BM_Save). The
// hour lies at the start, the middle or the end of the history: the spans after it move up.
#include <benchmark/benchmark.h>

#include "bench/generated_history.h"
#include "ledger/correction.h"

namespace lumbrel::bench {
namespace {

// With a third argument of 1, the last tenth of the spans carry monotonic readings, as the spans
// that the running tracker closed do: their side list is rebuilt by a correction before them.
ledger historyFor(const benchmark::State& state) {
    ledger l = generatedHistory(static_cast<std::size_t>(state.range(0)), benchNow());
    if (state.range(2) == 0) {
        return l;
    }
    ledger timed;
    timed.Tasks = l.Tasks;
    timed.NextTaskID = l.NextTaskID;
    const std::size_t from = l.History.size() - l.History.size() / 10;
    for (std::size_t i = 0; i < l.History.size(); ++i) {
        entry e = l.History[i];
        if (i >= from) {
            e.Start.hasMono = e.End.hasMono = true;
            e.Start.mono = e.Start.unixSeconds * 1'000'000'000;
            e.End.mono = e.End.unixSeconds * 1'000'000'000;
        }
        timed.History.push_back(e);
    }
    return timed;
}

void BM_Correct(benchmark::State& state) {
    ledger l = historyFor(state);
    const std::size_t at = (l.History.size() - 30) * static_cast<std::size_t>(state.range(1)) / 100;
    const instant from = l.History.startOf(at) + std::chrono::seconds(20);
    const instant to = from + std::chrono::hours(1);
    const correctionTarget target{correctAs::task, l.Tasks[0].ID};
    (void)l.entries();
    std::size_t changed = 0;
    for (auto _ : state) {
        auto undo = correct(l, from, to, target, benchNow());
        if (!undo) {
            state.SkipWithError(undo.err().text.c_str());
            return;
        }
        benchmark::DoNotOptimize(l.entries().size());
        state.PauseTiming();
        changed = undo.value().replaced.size();
        undoCorrection(l, undo.value());
        (void)l.entries();
        state.ResumeTiming();
    }
    state.counters["spans"] = static_cast<double>(changed);
}
BENCHMARK(BM_Correct)
    ->Args({250'000, 0, 0})
    ->Args({250'000, 50, 0})
    ->Args({250'000, 100, 0})
    ->Args({250'000, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
