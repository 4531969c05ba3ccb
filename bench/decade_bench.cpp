// A decade of heavy use: 2,500,000 spans (about 370 MB of history file) load, save, report and
// export without a failure, each figure about ten times the heavy year's at most (the file is ten
// times the size). The timer tick at this size is BM_TimerTick/2500000, the second's work
// BM_OneSecond/2500000. Registered only with LUMBREL_BENCH_DECADE set (see decade.h).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/counting_sink.h"
#include "bench/decade.h"
#include "bench/generated_history.h"
#include "bench/start_up_load.h"
#include "ledger/csv.h"
#include "ledger/periods.h"
#include "ledger/reports.h"
#include "ledger/history/store.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

const ledger& decade() {
    return decadeHistory();
}

struct decadeFile {
    decadeFile() : folder(fs::temp_directory_path() / ("lumbrel-decade-" + std::to_string(randomName()))) {
        fs::create_directories(folder);
        path = (folder / "history.json").string();
        failed = save(decade(), path);
    }
    ~decadeFile() { fs::remove_all(folder); }
    fs::path folder;
    std::string path;
    status failed;
};

void decadeLoad(benchmark::State& state) {
    // Written once for all the repetitions, which read the same bytes: not 370 MB before each.
    static const decadeFile file;
    if (!file.failed.ok()) {
        state.SkipWithError(file.failed.error().text.c_str());
        return;
    }
    loadAsAtStartUp(state, file.path, static_cast<std::size_t>(decadeSpans));
}

// A save as autosave makes it: after a save of its own, checking the file before replacing it.
void decadeSave(benchmark::State& state) {
    const decadeFile file;
    historyEncoder encoder;
    std::optional<fileIdentity> known;
    if (const auto loaded = load(file.path, systemFiles(), &known); !loaded) {
        state.SkipWithError(loaded.err().text.c_str());
        return;
    }
    for (int i = 0; i < 2; ++i) {  // the first save encodes everything; timed are the later ones
        const auto saved = saveIfUnchanged(decade(), file.path, encoder, systemFiles(), known);
        if (!saved || saved.value() != saveOutcome::written) {
            state.SkipWithError(saved ? "left alone" : saved.err().text.c_str());
            return;
        }
    }
    for (auto _ : state) {
        const auto saved = saveIfUnchanged(decade(), file.path, encoder, systemFiles(), known);
        if (!saved || saved.value() != saveOutcome::written) {
            state.SkipWithError(saved ? "left alone" : saved.err().text.c_str());
            return;
        }
    }
}

void decadeReportOfAMonth(benchmark::State& state) {
    const spanView view = decade().entries();
    const auto shown = static_cast<reportView>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(joinLines(reportLines(view, period::month, -1, shown, benchNow()), "\r\n"));
    }
}

void decadeCsvOfAMonth(benchmark::State& state) {
    const spanView view = decade().entries();
    const periodBounds month = bounds(period::month, benchNow(), -1);
    countingSink sink;
    for (auto _ : state) {
        if (status failed = makeCSV(sink, view, month.start, month.end); !failed.ok()) {
            state.SkipWithError(failed.error().text.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.written));
}

const bool registered = [] {
    if (!decadeRuns()) {
        return false;
    }
    // Each run takes half a second on a machine whose neighbours come and go: the median of five.
    benchmark::RegisterBenchmark("decadeLoad", decadeLoad)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("decadeSave", decadeSave)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("decadeReportOfAMonth", decadeReportOfAMonth)
        ->Arg(static_cast<int>(reportView::hours))
        ->Arg(static_cast<int>(reportView::appUsage))
        ->Arg(static_cast<int>(reportView::activity))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decadeCsvOfAMonth", decadeCsvOfAMonth)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace lumbrel::bench
