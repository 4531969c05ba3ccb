#pragma once
// The tracker as start-up leaves it, on the fake desktop, a fake clock and real files in a
// temporary folder.

#include <gtest/gtest.h>

#include <string>

#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/tracker.h"
#include "shell/win32_values.h"
#include "tests/shell/fake_clock.h"
#include "tests/shell/fake_desktop.h"
#include "tests/shell/part_access.h"
#include "tests/shell/test_files.h"

namespace lumbrel::testing {

inline constexpr const char* historyFile = "C:\\Users\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json";
inline constexpr const char* historyFolder = "C:\\Users\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel";

// Window messages the tests send.
using win::wmCommand;
using win::wmTimer;

// The tracker as the program's start-up leaves it before the tray icon and the first render: the
// history loaded from `historyFile` (none there: an empty ledger), the fonts, the class bound to
// the tracker, the main window shown with its controls, and the mini timer when asked.
void buildWindow(tracker& w, fakeDesktop& os, bool withMini);

// What the Start and Stop commands do at the tracker's clock: the session operation, then the
// view rendered again.
void begin(tracker& w, const task& t);
void stop(tracker& w);

class shellTest : public ::testing::Test {
protected:
    fakeDesktop os;
    fakeClock clock;
    testFiles files;
    tracker w{os, clock, files};

    // The main window with its controls (and the mini timer when asked) as start-up makes them;
    // the log is cleared afterwards.
    void setUpWindow(bool withMini = true);

    windowHandle ctl(int id) const { return os.control(id); }
    std::string shown(int id) const { return os.textOf(os.control(id)); }
    bool enabled(int id) { return os.at(os.control(id)).enabled; }
    bool visible(int id) { return os.at(os.control(id)).visible; }

    windowHandle mainWindow() const { return w.windows().hwnd(); }

    // One timer tick at the clock's current time, as the window procedure receives it.
    void tick() { w.windowProc(mainWindow(), wmTimer, 1, 0); }
    // Moves the clock on and ticks.
    void tickAfter(duration d) {
        clock.advance(d);
        tick();
    }
    void click(int id) { w.windowProc(mainWindow(), wmCommand, static_cast<wparam>(id), 0); }

    // The foreground application for the probes: a window of process `pid` running `image`.
    void inFront(std::uint32_t pid, std::u16string image);
    // Input `idle` ago, as the tick counters read it.
    void idleFor(duration idle);

    std::string savedHistory() const { return files.read(historyFile); }
};

}  // namespace lumbrel::testing
