// A window made on a monitor whose scale is not the system's is laid out at that monitor's DPI,
// exactly as a start at that DPI lays it out; Windows sends no WM_DPICHANGED for it.

#include <gtest/gtest.h>

#include <set>

#include "tests/shell/shown_layout.h"

namespace lumbrel::testing {
namespace {

constexpr rect primaryArea{0, 0, 1920, 1080};
// To the right of the primary monitor, large enough for the main window at 200 %.
constexpr rect secondArea{1920, 0, 4800, 1620};

enum class window { main, mini, correct, prompt };

windowHandle handleOf(const tracker& t, window w) {
    switch (w) {
    case window::main:
        return t.windows().hwnd();
    case window::mini:
        return t.windows().mini();
    case window::correct:
        return t.correction().hwnd();
    case window::prompt:
        return t.prompt().hwnd();
    }
    return windowHandle{};
}

// The `windows` of `made` look as they do in `there`: each one's DPI and outer size, its place too
// when `placedAlike`, and every control's place and font.
void expectWindowsAlike(startedAt& made, startedAt& there, const std::vector<window>& windows, bool placedAlike,
                        const std::string& label) {
    std::vector<windowHandle> ours;
    std::vector<windowHandle> theirs;
    for (const window w : windows) {
        EXPECT_EQ(made.t.windows().dpiOf(handleOf(made.t, w)), there.t.windows().dpiOf(handleOf(there.t, w))) << label;
        const windowSpec& a = made.os.at(handleOf(made.t, w)).shape;
        const windowSpec& b = there.os.at(handleOf(there.t, w)).shape;
        EXPECT_EQ(std::pair(a.Width, a.Height), std::pair(b.Width, b.Height)) << label;
        if (placedAlike) {
            EXPECT_EQ(std::pair(a.X, a.Y), std::pair(b.X, b.Y)) << label;
        }
        ours.push_back(handleOf(made.t, w));
        theirs.push_back(handleOf(there.t, w));
    }
    shownLayout shown = layoutOf(made.os, made.t);
    shownLayout expected = layoutOf(there.os, there.t);
    keepControlsOf(shown, made.t, ours);
    keepControlsOf(expected, there.t, theirs);
    shown.main = expected.main;
    shown.mini = expected.mini;
    expectSameLayout(shown, expected, label);
}

// Every control is drawn with a font that exists, and the fonts are those of the DPIs in use.
void expectFontsOfDpisInUse(const startedAt& s, std::size_t dpisInUse, const std::string& label) {
    for (const auto& [id, c] : s.t.windows().controls()) {
        EXPECT_TRUE(s.os.gdiObjects.contains(s.os.windows.at(c.HWND).font.word()))
            << label << ": control " << id << " is drawn with a font that was deleted";
    }
    EXPECT_EQ(s.os.gdiObjects.size(), 3 * dpisInUse + 1) << label << ": three fonts for each DPI in use and the brush";
}

TEST(monitorDpi, windowsMadeOnAMonitorOfAnotherScaleLookAsIfStartedAtIt) {
    // The main window and the Correct window over it open where Windows places the program's
    // first window: on the monitor it was started from. The mini timer and the prompt after an
    // absence open at the primary monitor's work area.
    const struct {
        const char* label;
        std::uint32_t system;
        std::vector<fakeMonitor> screens;
        point startedFrom;
        std::uint32_t mainAt;     // the main window's and the Correct window's DPI
        std::uint32_t primaryAt;  // the mini timer's and the prompt's
    } cases[] = {
        {"started from a second monitor at 120", 96, {{primaryArea, 96}, {secondArea, 120}}, {1946, 26}, 120, 96},
        {"started from a second monitor at 144", 96, {{primaryArea, 96}, {secondArea, 144}}, {1946, 26}, 144, 96},
        {"started from a second monitor at 192", 96, {{primaryArea, 96}, {secondArea, 192}}, {1946, 26}, 192, 96},
        {"a laptop at 144 docked to a monitor at 96, started from the monitor",
         144,
         {{primaryArea, 144}, {secondArea, 96}},
         {1946, 26},
         96,
         144},
        {"the primary monitor set to 120 since signing in at 96", 96, {{primaryArea, 120}}, {26, 26}, 120, 120},
        {"the primary monitor set to 192 since signing in at 96", 96, {{primaryArea, 192}}, {26, 26}, 192, 192},
        {"the primary monitor set to 96 since signing in at 144", 144, {{primaryArea, 96}}, {26, 26}, 96, 96},
    };
    for (const auto& c : cases) {
        startedAt made(c.system, c.screens, c.startedFrom);
        made.openCorrectionAndPrompt();
        startedAt mainThere(c.mainAt);
        mainThere.openCorrectionAndPrompt();
        startedAt primaryThere(c.primaryAt);
        primaryThere.openCorrectionAndPrompt();
        expectWindowsAlike(made, mainThere, {window::main, window::correct}, false,
                           std::string(c.label) + ", main and Correct windows");
        // By the work area's corners, so also where they are.
        expectWindowsAlike(made, primaryThere, {window::mini, window::prompt}, true,
                           std::string(c.label) + ", mini timer and prompt");

        expectFontsOfDpisInUse(made, std::set{c.mainAt, c.primaryAt}.size(), c.label);
    }
}

TEST(monitorDpi, onMonitorsAllAtTheSystemDpiEachWindowIsLaidOutOnce) {
    for (const std::uint32_t dpi : {96u, 120u, 144u, 192u}) {
        const std::string label = std::to_string(dpi) + " DPI";
        startedAt s(dpi, {{primaryArea, dpi}, {secondArea, dpi}}, {1946, 26});
        s.openCorrectionAndPrompt();
        EXPECT_EQ(s.os.calls("dpiForWindow").size(), 4u) << label << ": each top-level window asked once";
        // Only the main window's place, to open the Correct window over it; no window or control
        // placed again.
        EXPECT_EQ(s.os.calls({"windowRect", "moveWindow"}), std::vector<std::string>{"windowRect main"}) << label;
        EXPECT_EQ(s.os.fonts.size(), 3u) << label;
    }
}

TEST(monitorDpi, theCorrectWindowOpensOverTheMainWindowAtItsDpi) {
    // Started on the primary monitor at 96; the user drags the main window to a second monitor.
    const struct {
        const char* label;
        std::uint32_t second;
        bool minimised;
        std::uint32_t expected;
    } cases[] = {
        {"second monitor at 120", 120, false, 120},
        {"second monitor at 144", 144, false, 144},
        {"second monitor at 192", 192, false, 192},
        // A minimised window's place is off screen: Windows places the Correct window, on the
        // monitor the program was started from, and it is drawn at that monitor's DPI.
        {"second monitor at 144, the main window minimised", 144, true, 96},
    };
    for (const auto& c : cases) {
        startedAt s(96, {{primaryArea, 96}, {secondArea, c.second}}, {26, 26});
        const windowHandle main = s.t.windows().hwnd();
        s.os.dragTo(main, point{2000, 100});
        ASSERT_EQ(s.t.windows().dpi(), static_cast<int>(c.second)) << c.label;
        if (c.minimised) {
            s.os.showWindow(main, win::swMinimize);
        }
        s.t.windowProc(main, win::wmCommand, static_cast<wparam>(ids::correct), 0);
        const windowHandle dialog = s.t.correction().hwnd();
        ASSERT_TRUE(s.t.correction().isOpen()) << c.label;

        startedAt there(c.expected);
        there.t.windowProc(there.t.windows().hwnd(), win::wmCommand, static_cast<wparam>(ids::correct), 0);
        expectWindowsAlike(s, there, {window::correct}, false, c.label);

        if (!c.minimised) {
            // Made at the main window's DPI where it lies, it is never placed again.
            const windowSpec& made = s.os.at(dialog).asCreated;
            const windowSpec& now = s.os.at(dialog).shape;
            EXPECT_EQ(std::pair(now.X, now.Y), std::pair(made.X, made.Y)) << c.label;
            EXPECT_EQ(std::pair(now.Width, now.Height), std::pair(made.Width, made.Height)) << c.label;
            const windowSpec& over = s.os.at(main).shape;
            EXPECT_NEAR(now.X + now.Width / 2, over.X + over.Width / 2, 1) << c.label << ": across the middle";
            EXPECT_NEAR(now.Y + now.Height / 2, over.Y + over.Height / 2, 1) << c.label << ": down the middle";
        }
    }
}

}  // namespace
}  // namespace lumbrel::testing
