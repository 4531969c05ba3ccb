/*
 * Brings a tracker up on the fake desktop with its history loaded before its windows are made,
 * runs sessions at the tracker's own clock, and fixes what the probes read as foreground
 * application and last input.
 */
#include "tests/shell/shell_fixture.h"

#include <cstdlib>
#include <ctime>

namespace lumbrel::testing {

namespace {

// Local times in these tests are UTC unless a test chooses a zone.
const bool utcZone = [] {
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    ::setenv("TZ", "UTC", 1);
    ::tzset();
#endif
    return true;
}();

}  // namespace

void buildWindow(tracker& w, fakeDesktop& os, bool withMini) {
    static_cast<void>(utcZone);
    ASSERT_TRUE(w.tracking().load(historyFile).ok());
    ASSERT_TRUE(w.createWindows());
    os.showWindow(w.windows().hwnd(), win::swShow);
    if (withMini) {
        w.windows().showMini();
    }
}

void begin(tracker& w, const task& t) {
    // Read once, so that the session operation and the rendered view agree on the time.
    const instant now = w.clock().now();
    w.tracking().begin(t, now);
    w.renderView(now);
}

void stop(tracker& w) {
    const instant now = w.clock().now();
    w.tracking().stop(now);
    w.renderView(now);
}

void shellTest::setUpWindow(bool withMini) {
    buildWindow(w, os, withMini);
    inFront(1200, u"C:\\Windows\\System32\\notepad.exe");
    idleFor(std::chrono::seconds(0));
    os.log.clear();
}

void shellTest::inFront(std::uint32_t pid, std::u16string image) {
    const windowHandle front{0x9000 + pid};
    os.foreground = front;
    os.windowPids[front] = pid;
    os.images[pid] = processImage{processImage::outcome::ok, std::move(image)};
}

void shellTest::idleFor(duration idle) {
    os.tick = 10'000'000;
    // The tick stays at 10,000,000 ms: an idle of 3 s puts the last input at 9,997,000. An idle
    // above 10,000 s would wrap below zero.
    os.lastInput = static_cast<std::uint32_t>(os.tick - static_cast<std::uint64_t>(idle / std::chrono::milliseconds(1)));
}

}  // namespace lumbrel::testing
