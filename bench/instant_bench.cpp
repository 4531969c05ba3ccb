// Loading a year's history reads about half a million instants and every save writes as many.
#include <benchmark/benchmark.h>

#include <string>

#include "ledger/time/instant.h"

namespace lumbrel {
namespace {

void BM_FormatRfc3339(benchmark::State& state) {
    const instant t = toLocal(instant::utc(1741078813, 123456700));
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatRfc3339(t));
    }
}
BENCHMARK(BM_FormatRfc3339);

void BM_ParseRfc3339(benchmark::State& state) {
    const std::string text = formatRfc3339(toLocal(instant::utc(1741078813, 123456700)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseRfc3339(text));
    }
}
BENCHMARK(BM_ParseRfc3339);

}  // namespace
}  // namespace lumbrel
