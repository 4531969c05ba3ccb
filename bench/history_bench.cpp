// Loading and saving the history file: start-up parses once; a save is dominated by writing and
// flushing the bytes, since the text of closed spans is kept between saves.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/allocation_count.h"
#include "bench/generated_history.h"
#include "bench/start_up_load.h"
#include "ledger/history/history_codec.h"
#include "ledger/history/store.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

struct benchFolder {
    benchFolder() : path(fs::temp_directory_path() / ("lumbrel-bench-" + std::to_string(randomName()))) {
        fs::create_directories(path);
    }
    ~benchFolder() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    fs::path path;
};

ledger historyOf(std::size_t spans) {
    return generatedHistory(spans, benchNow());
}

void BM_Encode(benchmark::State& state) {
    const ledger l = historyOf(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = encodeHistory(l);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Encode)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

// The encoder as autosave uses it: one span closed since the last save.
void BM_EncodeOneMoreSpan(benchmark::State& state) {
    ledger l = historyOf(static_cast<std::size_t>(state.range(0)));
    historyEncoder encoder;
    (void)encoder.encode(l);
    entry extra = l.History.back();
    for (auto _ : state) {
        state.PauseTiming();
        extra.Start = extra.End;
        extra.End = extra.End + std::chrono::seconds(5);
        l.History.push_back(extra);
        state.ResumeTiming();
        benchmark::DoNotOptimize(encoder.encode(l).data());
    }
}
BENCHMARK(BM_EncodeOneMoreSpan)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

// The reader alone, on bytes already in memory.
void BM_Decode(benchmark::State& state) {
    const std::string text = encodeHistory(historyOf(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        ledger l;
        l.Version = 0;
        if (status failed = decodeHistory(text, l); !failed.ok()) {
            state.SkipWithError(failed.error().text.c_str());
            return;
        }
        benchmark::DoNotOptimize(l.History.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Decode)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    benchFolder folder;
    const std::string path = folder.file("history.json");
    const auto spans = static_cast<std::size_t>(state.range(0));
    if (status failed = save(historyOf(spans), path); !failed.ok()) {
        state.SkipWithError(failed.error().text.c_str());
        return;
    }
    loadAsAtStartUp(state, path, spans);
}
BENCHMARK(BM_Load)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

// A save as autosave makes it: after a save of its own, the closed spans copied from the file
// it wrote, the file checked, temporary file, flush, atomic replace.
void BM_Save(benchmark::State& state) {
    benchFolder folder;
    const std::string path = folder.file("history.json");
    const ledger l = historyOf(static_cast<std::size_t>(state.range(0)));
    historyEncoder encoder;
    std::optional<fileIdentity> known;
    bytesDigest knownBytes;  // kept as the tracker keeps it
    const auto saveOnce = [&] {
        const auto saved = saveIfUnchanged(l, path, encoder, systemFiles(), known, &knownBytes);
        if (!saved || saved.value() != saveOutcome::written) {
            state.SkipWithError(saved ? "left alone" : saved.err().text.c_str());
            return false;
        }
        return true;
    };
    if (!saveOnce()) {  // the first save encodes everything
        return;
    }
    const std::size_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        if (!saveOnce()) {
            return;
        }
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_Save)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

// The save's file work alone, with the text already made: the least a save can cost, the
// kernel's write of the bytes to a new file, its flush and the rename over the old one. BM_Save
// stays close to it. Under Wine nearly all of a tracking tracker's CPU goes here: a tick without
// a save costs about 0.2 ms there.
void BM_ReplaceWholeFile(benchmark::State& state) {
    benchFolder folder;
    const std::string path = folder.file("history.json");
    const std::string text = encodeHistory(historyOf(static_cast<std::size_t>(state.range(0))));
    const std::size_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        if (const status failed = replaceWholeFile(path, text); !failed.ok()) {
            state.SkipWithError(failed.error().text.c_str());
            return;
        }
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReplaceWholeFile)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
