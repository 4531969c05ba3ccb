// The first save of a local day: today's backup of the history (a hard link, or a copy where the
// volume has no links), the folder thinned, then the save itself. Beside BM_Save, the cost the
// backup adds once a day; every other save only compares the time with the next midnight.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "bench/generated_history.h"
#include "ledger/history/daily_backup.h"
#include "ledger/history/store.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

// Links refused: the copy a volume without hard links gets.
class noLinks final : public fileOps {
public:
    result<readOutcome> readAll(const std::string& p) override { return real().readAll(p); }
    result<openedToRead> openToRead(const std::string& p) override { return real().openToRead(p); }
    status readPart(const std::string& p, std::uint64_t f, std::uint64_t s, byteSink& o, std::span<char> b) override {
        return real().readPart(p, f, s, o, b);
    }
    status makeFolders(const std::string& f) override { return real().makeFolders(f); }
    result<std::unique_ptr<openFile>> createNew(const std::string& p, bool& e) override { return real().createNew(p, e); }
    void remove(const std::string& p) override { real().remove(p); }
    status replaceFile(const std::string& f, const std::string& t) override { return real().replaceFile(f, t); }
    result<std::optional<fileIdentity>> identify(const std::string& p) override { return real().identify(p); }
    bool isFolder(const std::string& p) override { return real().isFolder(p); }
    bool isBriefLock(const error& e) override { return real().isBriefLock(e); }
    void pause(std::chrono::milliseconds w) override { real().pause(w); }
    status moveToNew(const std::string& f, const std::string& t) override { return real().moveToNew(f, t); }
    status flushFolder(const std::string& f) override { return real().flushFolder(f); }
    status hardLink(const std::string&, const std::string&) override { return error{"no hard links on this volume"}; }

private:
    static fileOps& real() { return systemFiles(); }
};

void firstSaveOfADay(benchmark::State& state, fileOps& files) {
    const fs::path folder = fs::temp_directory_path() / ("lumbrel-backup-bench-" + std::to_string(randomName()));
    fs::create_directories(folder);
    const std::string path = (folder / "history.json").string();
    const ledger l = generatedHistory(heavyYearSpans, benchNow());
    historyEncoder encoder;
    std::optional<fileIdentity> known;
    (void)saveIfUnchanged(l, path, encoder, files, known);
    // A year of daily backups already thinned: two weeks and twelve months.
    calendarDate day{2025, 3, 5};
    int dayNumber = 0;
    for (auto _ : state) {
        ++dayNumber;
        const calendarDate today{day.year + dayNumber / 336, 1 + (dayNumber / 28) % 12, 1 + dayNumber % 28};
        const auto kept = keepDailyBackup(path, today, files);
        const auto saved = saveIfUnchanged(l, path, encoder, files, known);
        if (!kept || !kept.value().made || !saved || saved.value() != saveOutcome::written) {
            state.SkipWithError(!kept ? kept.err().text.c_str() : "backup or save failed");
            break;
        }
    }
    fs::remove_all(folder);
}

void BM_FirstSaveOfADay(benchmark::State& state) { firstSaveOfADay(state, systemFiles()); }
BENCHMARK(BM_FirstSaveOfADay)->Unit(benchmark::kMillisecond);

void BM_FirstSaveOfADayWithoutLinks(benchmark::State& state) {
    noLinks files;
    firstSaveOfADay(state, files);
}
BENCHMARK(BM_FirstSaveOfADayWithoutLinks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
