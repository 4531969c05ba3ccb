// One second's work in the core: a sample, then today's and the session's totals, as the timer
// tick computes them. It must not grow with the history: only what changed since the last tick
// is visited.
#include <benchmark/benchmark.h>

#include "bench/decade.h"
#include "bench/generated_history.h"
#include "ledger/time/clock.h"
#include "ledger/periods.h"
#include "ledger/running_totals.h"

namespace lumbrel::bench {
namespace {

void BM_OneSecond(benchmark::State& state) {
    systemClock clock;
    instant now = clock.now();
    ledger l = generatedHistory(static_cast<std::size_t>(state.range(0)), now);
    l.start(now, task{}, "code");
    runningTotals todayTotals;
    runningTotals sessionTotals;
    const char* const apps[] = {"code", "firefox"};
    std::size_t second = 0;
    for (auto _ : state) {
        now = now + std::chrono::seconds(1);
        // The foreground application changes every minute, so spans keep closing.
        l.sample(now, std::chrono::milliseconds(300), apps[++second / 60 % 2]);
        const spanView spans = l.entries();
        const periodBounds today = bounds(period::day, now, 0);
        const activeIdle day = todayTotals.period(spans, today.start, today.end, -1);
        const activeIdle session = sessionTotals.upTo(spans, l.SessionStart, now, l.Current->TaskID);
        benchmark::DoNotOptimize(day.active + session.active);
    }
}
BENCHMARK(BM_OneSecond)->Arg(10'000)->Arg(250'000)->Apply(withDecade)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumbrel::bench
