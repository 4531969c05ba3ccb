// The report page of `lumbrel html` costs what it shows: its spans plus its days, never their
// product. The whole of a history (the page's spans grow with the history: the time per span
// stays flat), a month of it (the same few thousand spans whatever the history's size), and a
// hundred years of range over a year of spans (tens of thousands of days, almost all empty).
#include <benchmark/benchmark.h>

#include <map>

#include "bench/decade.h"
#include "bench/generated_history.h"
#include "ledger/report_page/html_report.h"
#include "ledger/periods.h"

namespace lumbrel::bench {
namespace {

const ledger& historyOf(std::int64_t spans) {
    if (spans == decadeSpans) {
        return decadeHistory();
    }
    static std::map<std::int64_t, ledger> made;
    auto found = made.find(spans);
    if (found == made.end()) {
        found = made.emplace(spans, generatedHistory(static_cast<std::size_t>(spans), benchNow())).first;
        (void)found->second.entries();  // the order is checked once, at load, as the companion does
    }
    return found->second;
}

instant localMidnightOf(const instant& t) {
    civil c = civilOf(toLocal(t));
    c.hour = c.minute = c.second = c.nanos = 0;
    return localInstant(c);
}

void measure(benchmark::State& state, const ledger& l, const periodBounds& range) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = htmlReport(l, range, benchNow());
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    std::int64_t shown = 0;
    for (const entry& e : l.History) {
        shown += overlap(e, range.start, range.end).empty() ? 0 : 1;
    }
    state.SetItemsProcessed(state.iterations() * shown);
    state.counters["spans shown"] = static_cast<double>(shown);
    state.counters["page bytes"] = static_cast<double>(bytes);
}

// Every day from the history's first to today: a fortnight of day cards at 10,000 spans, a year
// and more of months beyond.
void htmlOfTheWholeHistory(benchmark::State& state) {
    const ledger& l = historyOf(state.range(0));
    measure(state, l, {localMidnightOf(l.History[0].Start), nextDayStart(toLocal(benchNow()))});
}
BENCHMARK(htmlOfTheWholeHistory)->Arg(10'000)->Arg(heavyYearSpans)->Apply(withDecade)->Unit(benchmark::kMillisecond);

// The month before today's: a card for each of its days.
void htmlOfAMonth(benchmark::State& state) {
    measure(state, historyOf(state.range(0)), bounds(period::month, toLocal(benchNow()), -1));
}
BENCHMARK(htmlOfAMonth)->Arg(10'000)->Arg(heavyYearSpans)->Apply(withDecade)->Unit(benchmark::kMillisecond);

// The longest range the companion takes, a hundred years, ending this year: 27,000 days have
// begun, a year of them holds the spans.
void htmlOfAHundredYears(benchmark::State& state) {
    civil first = civilOf(toLocal(benchNow()));
    first.year -= 99;
    first.month = first.day = 1;
    first.hour = first.minute = first.second = first.nanos = 0;
    civil last = first;
    last.year += 100;
    measure(state, historyOf(state.range(0)), {localInstant(first), localInstant(last)});
}
BENCHMARK(htmlOfAHundredYears)->Arg(heavyYearSpans)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
