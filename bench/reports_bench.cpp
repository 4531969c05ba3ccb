// The figures over a period of a heavy user's year: today's totals as the task list shows them,
// the report views and the CSV export of a month. A period's spans are found by search, so none
// of these grows with the rest of the history.
#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "bench/counting_sink.h"
#include "bench/generated_history.h"
#include "ledger/csv.h"
#include "ledger/periods.h"
#include "ledger/reports.h"

namespace lumbrel::bench {
namespace {

// The spans as the tracker reads them, their order checked once.
spanView heavyYear() {
    static const ledger year = generatedHistory(heavyYearSpans, benchNow());
    return year.entries();
}

// Today's Active total, as each row of the task list gets it. Must not allocate.
void totalsOfToday(benchmark::State& state) {
    const spanView view = heavyYear();
    const periodBounds today = bounds(period::day, benchNow(), 0);
    const std::size_t before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(totals(view, today.start, today.end, -1));
    }
    state.counters["allocations per scan"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(totalsOfToday)->Unit(benchmark::kMillisecond);

// The month views: argument 0 is the month so far (five days), -1 the whole month before it.
// The Hours view: the header's totals, one per day row, one for the tasks.
void hoursReportOfAMonth(benchmark::State& state) {
    const spanView view = heavyYear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(joinLines(reportLines(view, period::month, state.range(0), reportView::hours, benchNow()), "\r\n"));
    }
}
BENCHMARK(hoursReportOfAMonth)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void appUsageReportOfAMonth(benchmark::State& state) {
    const spanView view = heavyYear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(joinLines(reportLines(view, period::month, state.range(0), reportView::appUsage, benchNow()), "\r\n"));
    }
}
BENCHMARK(appUsageReportOfAMonth)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void activityReportOfAMonth(benchmark::State& state) {
    const spanView view = heavyYear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(joinLines(reportLines(view, period::month, state.range(0), reportView::activity, benchNow()), "\r\n"));
    }
}
BENCHMARK(activityReportOfAMonth)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void csvOfAMonth(benchmark::State& state) {
    const spanView view = heavyYear();
    const periodBounds month = bounds(period::month, benchNow(), state.range(0));
    countingSink sink;
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeCSV(sink, view, month.start, month.end));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.written));
}
BENCHMARK(csvOfAMonth)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
