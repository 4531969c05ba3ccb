// The tracker's timer tick as the window procedure runs it once a second: a sample through the
// probes, the autosave check and the status render, with a heavy user's year in the history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

#include "bench/decade.h"
#include "bench/generated_history.h"
#include "shell/ids.h"
#include "shell/win32_values.h"
#include "shell/tracker.h"
#include "tests/shell/fake_desktop.h"
#include "tests/shell/part_access.h"

namespace lumbrel::bench {
namespace {

namespace fs = std::filesystem;

using win::wmTimer;

class steppingClock final : public clockSource {
public:
    instant now() override { return current; }
    instant current;
};

// The fake desktop without its log, and without the simulation's bookkeeping for the calls that
// every tick makes on the controls, so the figure is the tracker's own work per message.
class quietDesktop final : public testing::fakeDesktop {
public:
    quietDesktop() {
        recording = false;
        // An editor in front, the user's last input 300 ms ago.
        lastInput = 1000;
        tick = 1300;
        foreground = windowHandle{99};
        windowPids[foreground] = 1234;
        images[1234] = {processImage::outcome::ok, u"C:\\Program Files\\Editor\\code.exe"};
    }
    bool setWindowText(windowHandle, const std::u16string&) override { return true; }
    bool enableWindow(windowHandle, bool) override { return false; }
};

struct tickFixture {
    explicit tickFixture(std::size_t spans)
        : folder(fs::temp_directory_path() / ("lumbrel-tick-" + std::to_string(randomName()))),
          record(os, clock, systemFiles()) {
        fs::create_directories(folder);
        systemClock real;
        clock.current = real.now();
        // No file there yet: an empty ledger, which the generated year replaces.
        if (!record.tracking().load((folder / "history.json").string()).ok() || !record.createWindows()) {
            throw std::runtime_error("the tracker did not start");
        }
        record.tracking().ledger() = generatedHistory(spans, clock.current);
        record.windows().showMini();
        record.command(ids::startGeneral, clock.current);
    }
    ~tickFixture() { fs::remove_all(folder); }

    void tick() {
        clock.current = clock.current + std::chrono::seconds(1);
        record.windowProc(record.windows().hwnd(), wmTimer, 1, 0);
    }

    quietDesktop os;
    steppingClock clock;
    fs::path folder;
    tracker record;
};

// The tick between autosaves: no save is due.
void BM_TimerTick(benchmark::State& state) {
    tickFixture fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        testing::partAccess::setLastSave(fixture.record, fixture.clock.current + std::chrono::hours(1));
        fixture.tick();
    }
}
BENCHMARK(BM_TimerTick)->Arg(10'000)->Arg(250'000)->Apply(withDecade)->Unit(benchmark::kMicrosecond);

// Every tick as it comes, the autosave of every fifth one (a real file on disk) included.
void BM_TimerTickWithAutosave(benchmark::State& state) {
    tickFixture fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        fixture.tick();
    }
}
BENCHMARK(BM_TimerTickWithAutosave)->Arg(10'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrel::bench
