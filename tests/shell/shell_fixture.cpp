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

void buildWindow(window& w, fakeDesktop& os, bool withMini) {
    static_cast<void>(utcZone);
    w.historyPath = historyFile;
    w.instance = os.moduleHandle();
    w.brush = os.createSolidBrush(win::backgroundColour);
    w.font = w.makeFont(15, 400);
    w.titleFont = w.makeFont(23, 700);
    w.taskbarCreatedMsg = os.taskbarCreatedMessage;
    windowClass wc;
    wc.Name = u"Mirt.OrvaneLumbrel.2";
    wc.Handler = &w;
    os.registerClass(wc);
    windowSpec shape;
    shape.ClassName = wc.Name;
    shape.Title = u"Orvane Lumbrel by Mirt";
    shape.Style = win::mainWindowStyle;
    w.hwnd = os.createWindow(shape);
    w.setup();
    os.showWindow(w.hwnd, 5);
    if (withMini) {
        w.showMini();
    }
}

void shellTest::setUpWindow(bool withMini) {
    buildWindow(w, os, withMini);
    inFront(1200, u"C:\\Windows\\System32\\notepad.exe");
    idleFor(std::chrono::seconds(0));
    os.log.clear();
}

void shellTest::inFront(std::uint32_t pid, std::u16string image) {
    const handle front = 0x9000 + pid;
    os.foreground = front;
    os.windowPids[front] = pid;
    os.images[pid] = processImage{processImage::outcome::ok, std::move(image)};
}

void shellTest::idleFor(duration idle) {
    os.tick = 10'000'000;
    os.lastInput = static_cast<std::uint32_t>(os.tick - static_cast<std::uint64_t>(idle / std::chrono::milliseconds(1)));
}

}  // namespace lumbrel::testing
