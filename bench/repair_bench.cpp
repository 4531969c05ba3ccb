// `lumbrel repair` on crafted noise: a 60 MB file of `{"Start":1` over and over, a broken span
// record every ten bytes. The peak of the memory held while it runs, as a multiple of the file's
// size, and the size of what it prints.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/allocation_count.h"
#include "bench/counting_sink.h"
#include "companion/repair.h"
#include "ledger/history/file_ops.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

void BM_RepairNoise(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("lumbrel-bench-" + std::to_string(randomName()));
    fs::create_directories(folder);
    const std::string damaged = (folder / "history.json").string();
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    {
        std::string noise;
        noise.reserve(size);
        while (noise.size() + 10 <= size) noise += R"({"Start":1)";
        std::ofstream(damaged, std::ios::binary) << noise;
    }
    double peak = 0;
    countingSink report;
    for (auto _ : state) {
        countingSink err;
        report.written = 0;
        const std::size_t before = liveBytes();
        resetPeakBytes();
        const int exit = repairHistory(damaged, (folder / "out.json").string(), true, 2025, report, err, systemFiles());
        peak = static_cast<double>(peakBytes() - before);
        if (exit != 1) {
            state.SkipWithError("noise gave something to recover");
        }
    }
    state.counters["peak heap / input"] = peak / static_cast<double>(size);
    state.counters["report MB"] = static_cast<double>(report.written) / 1e6;
    fs::remove_all(folder);
}
BENCHMARK(BM_RepairNoise)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumbrel::bench
