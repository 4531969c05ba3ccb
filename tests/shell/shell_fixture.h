#pragma once
// The application record as start-up leaves it, on the fake desktop, a fake clock and real files
// in a temporary folder.

#include <gtest/gtest.h>

#include <string>

#include "shell/ids.h"
#include "shell/win32_values.h"
#include "shell/window.h"
#include "tests/shell/fake_clock.h"
#include "tests/shell/fake_desktop.h"
#include "tests/shell/test_files.h"

namespace lumbrel::testing {

inline constexpr const char* historyFile = "C:\\Users\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json";
inline constexpr const char* historyFolder = "C:\\Users\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel";

// Window messages the tests send.
using win::wmCommand;
using win::wmTimer;

// The record as start-up leaves it: history path, fonts, the class bound to the record, the main
// window shown with its controls, and the mini timer when asked.
void buildWindow(window& w, fakeDesktop& os, bool withMini);

class shellTest : public ::testing::Test {
protected:
    fakeDesktop os;
    fakeClock clock;
    testFiles files;
    window w{os, clock, files};

    // The main window with its controls (and the mini timer when asked), the fonts and the
    // history path set as start-up sets them; the log is cleared afterwards.
    void setUpWindow(bool withMini = true);

    handle ctl(int id) const { return os.control(id); }
    std::string shown(int id) const { return os.textOf(os.control(id)); }
    bool enabled(int id) { return os.at(os.control(id)).enabled; }
    bool visible(int id) { return os.at(os.control(id)).visible; }

    // One timer tick at the clock's current time, as the window procedure receives it.
    void tick() { w.windowProc(w.hwnd, wmTimer, 1, 0); }
    // Moves the clock on and ticks.
    void tickAfter(duration d) {
        clock.advance(d);
        tick();
    }
    void click(int id) { w.windowProc(w.hwnd, wmCommand, static_cast<wparam>(id), 0); }

    // The foreground application for the probes: a window of process `pid` running `image`.
    void inFront(std::uint32_t pid, std::u16string image);
    // Input `idle` ago, as the tick counters read it.
    void idleFor(duration idle);

    std::string savedHistory() const { return files.read(historyFile); }
};

}  // namespace lumbrel::testing
