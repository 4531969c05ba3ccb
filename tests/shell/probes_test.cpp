/*
 * Checks how the idle time and the name of the application in front are worked out from what the
 * desktop answers. Each case fills a new fakeDesktop with its own answers, calls the probe once
 * and compares the result, so nothing carries over between cases. The idle time comes from two
 * tick counts; the name is reached from the foreground window through its process ID and image
 * path, with a detour through the child windows when the process is the frame host.
 */
#include <gtest/gtest.h>

#include "shell/probes.h"
#include "tests/shell/fake_desktop.h"

namespace lumbrel::testing {
namespace {

using std::chrono::milliseconds;

// The distance is taken modulo 2 to the 32nd, so a wrap between input and reading does no harm:
// the low half 0x800 minus 0xFFFFF000 gives 0x1800, or 6144 ms. In the last case only ok is
// compared, since a failed reading promises no idle time.
TEST(idleTime, isTheTickDistanceIn32BitArithmetic) {
    const struct {
        const char* label;
        std::uint32_t lastInput;
        std::uint64_t tick;
        bool readable;
        duration idle;
        bool ok;
    } cases[] = {
        {"input 2 seconds ago", 1000, 3000, true, milliseconds(2000), true},
        {"input this very tick", 5000, 5000, true, milliseconds(0), true},
        {"the 32-bit count wrapped since the input", 0xFFFFF000u, 0x1'0000'0800ull, true, milliseconds(0x1800), true},
        {"only the low 32 bits of the 64-bit count matter", 500, (7ull << 32) + 1500, true, milliseconds(1000), true},
        {"the longest distance, just under 49.7 days", 1, 0x1'0000'0000ull, true, milliseconds(0xFFFFFFFFu), true},
        {"GetLastInputInfo failed", 0, 1234, false, milliseconds(1234), false},
    };
    for (const auto& c : cases) {
        fakeDesktop os;
        os.lastInput = c.lastInput;
        os.tick = c.tick;
        os.lastInputReadable = c.readable;
        const idleReading reading = idleTime(os);
        EXPECT_EQ(reading.ok, c.ok) << c.label;
        if (c.ok) {
            EXPECT_EQ(reading.idle, c.idle) << c.label;
        }
        // The order matters as well as the two calls. With the tick count read first, an input
        // arriving between them would be newer than the tick, and the subtraction would wrap to
        // almost 49.7 days of idleness.
        EXPECT_EQ(os.log, (std::vector<std::string>{"lastInputTick", "tickCount64"}))
            << c.label << ": the tick count is read whatever the first call gave";
    }
}

TEST(foreground, namesTheApplicationInFront) {
    constexpr std::uint32_t ownPid = 4242;
    using outcome = processImage::outcome;
    // No window or no process gives an empty name, while a process that cannot be opened or
    // queried is named by its PID. Otherwise the last part of the path is taken before its
    // extension is cut; the other way round, "C:\v1.2\tool" would be cut inside the folder name.
    // The UTF-8 literal is split before its final "e" because a hex escape would take that letter
    // as another digit.
    const struct {
        const char* label;
        std::uintptr_t window;
        std::uint32_t pid;
        outcome result;
        std::u16string path;
        std::string name;
    } cases[] = {
        {"no foreground window", 0, 1234, outcome::ok, u"C:\\a.exe", ""},
        {"no process for the window", 0x50, 0, outcome::ok, u"C:\\a.exe", ""},
        {"one of our own windows", 0x50, ownPid, outcome::ok, u"C:\\x\\Orvane Lumbrel by Mirt.exe", "Orvane Lumbrel"},
        {"the process refuses to be opened", 0x50, 1234, outcome::cannotOpen, u"", "Application (PID 1234)"},
        {"its image path cannot be read", 0x50, 88, outcome::cannotQuery, u"", "Application (PID 88)"},
        {"a system program", 0x50, 1234, outcome::ok, u"C:\\Windows\\System32\\notepad.exe", "notepad"},
        {"only the last full stop starts the extension", 0x50, 1234, outcome::ok, u"C:\\Tools\\setup.x64.exe", "setup.x64"},
        {"a name without extension stays whole", 0x50, 1234, outcome::ok, u"C:\\Tools\\README", "README"},
        {"a name that is only an extension", 0x50, 1234, outcome::ok, u"C:\\Tools\\.exe", ""},
        {"a full stop in a folder name is not an extension", 0x50, 1234, outcome::ok, u"C:\\v1.2\\tool", "tool"},
        {"forward slashes separate too; case is kept", 0x50, 1234, outcome::ok, u"C:/Tools/Build.EXE", "Build"},
        {"trailing separators are ignored", 0x50, 1234, outcome::ok, u"C:\\Tools\\app.exe\\", "app"},
        {"non-ASCII names come back as UTF-8", 0x50, 1234, outcome::ok, u"C:\\Programme\\Gr\u00FC\u00DFe.exe", "Gr\xC3\xBC\xC3\x9F" "e"},
    };
    for (const auto& c : cases) {
        fakeDesktop os;
        os.processId = ownPid;
        os.foreground = windowHandle{c.window};
        // Window 0 gets a process and an image too, so its empty name comes from the missing
        // window and not from missing data.
        os.windowPids[os.foreground] = c.pid;
        os.images[c.pid] = processImage{c.result, c.path};
        EXPECT_EQ(foreground(os), c.name) << c.label;
    }
}

// A Store app's window is a frame of ApplicationFrameHost with the app's own window inside it:
// the app is named by the process of the first descendant of another process. Every other rule
// holds for that process; a frame with no such child (opening, suspended) keeps the frame's name.
//
// frame 0x50 (pid 700, ApplicationFrameHost)
//   +- title bar 0x51 (pid 700)
//   +- core window 0x52 (pid 900, the app)
TEST(foreground, namesAStoreAppByItsHostedWindow) {
    using outcome = processImage::outcome;
    constexpr std::uint32_t host = 700;
    constexpr std::uint32_t app = 900;
    const windowHandle frame{0x50};
    const windowHandle titleBar{0x51};
    const windowHandle core{0x52};
    // The host is recognised by its whole file name, in any case. Where the app must not be
    // consulted its image is "unused.exe", so a wrong step would show up as the name "unused".
    const struct {
        const char* label;
        std::u16string hostImage;
        std::vector<windowHandle> children;
        processImage appImage;
        std::string name;
    } cases[] = {
        {"Calculator in its frame", u"C:\\Windows\\System32\\ApplicationFrameHost.exe", {titleBar, core},
         {outcome::ok, u"C:\\Program Files\\WindowsApps\\Microsoft.WindowsCalculator\\CalculatorApp.exe"}, "CalculatorApp"},
        {"the host's name in another case", u"C:\\WINDOWS\\system32\\APPLICATIONFRAMEHOST.EXE", {core},
         {outcome::ok, u"C:\\Windows\\ImmersiveControlPanel\\SystemSettings.exe"}, "SystemSettings"},
        {"the app refuses to be opened", u"C:\\Windows\\System32\\ApplicationFrameHost.exe", {titleBar, core},
         {outcome::cannotOpen, u""}, "Application (PID 900)"},
        {"a frame without the app's window", u"C:\\Windows\\System32\\ApplicationFrameHost.exe", {titleBar},
         {outcome::ok, u"C:\\x\\unused.exe"}, "ApplicationFrameHost"},
        {"a name that only begins like the host's", u"C:\\Tools\\ApplicationFrameHost2.exe", {titleBar, core},
         {outcome::ok, u"C:\\x\\unused.exe"}, "ApplicationFrameHost2"},
        {"another program's children are not looked at", u"C:\\Tools\\Frame.exe", {titleBar, core},
         {outcome::ok, u"C:\\x\\unused.exe"}, "Frame"},
    };
    for (const auto& c : cases) {
        fakeDesktop os;
        os.foreground = frame;
        // The title bar shares the frame's process, so the search must pass over it and go on to
        // the core window, the first child with another PID.
        os.windowPids = {{frame, host}, {titleBar, host}, {core, app}};
        os.images = {{host, processImage{outcome::ok, c.hostImage}}, {app, c.appImage}};
        os.foreignChildren[frame] = c.children;
        EXPECT_EQ(foreground(os), c.name) << c.label;
    }
}

}  // namespace
}  // namespace lumbrel::testing
