// One second's work in the core: a sample, then today's and the session's totals, as the timer
// tick computes them. It must not copy the history: only the scans grow with its length.
#include <benchmark/benchmark.h>

#include "bench/generated_history.h"
#include "ledger/clock.h"
#include "ledger/periods.h"

namespace lumbrel::bench {
namespace {

void BM_OneSecond(benchmark::State& state) {
    systemClock clock;
    instant now = clock.now();
    ledger l = generatedHistory(static_cast<std::size_t>(state.range(0)), now);
    l.start(now, task{}, "code");
    for (auto _ : state) {
        now = now + std::chrono::seconds(1);
        l.sample(now, std::chrono::milliseconds(300), "code");
        const spanView spans = l.entries();
        const periodBounds today = bounds(dayPeriod, now, 0);
        const activeIdle day = totals(spans, today.start, today.end, -1);
        const activeIdle session = totals(spans, l.SessionStart, now, l.Current->TaskID);
        benchmark::DoNotOptimize(day.active + session.active);
    }
}
BENCHMARK(BM_OneSecond)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumbrel::bench
