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

point cornerOf(fakeDesktop& os, windowHandle h) {
    return point{os.at(h).shape.X, os.at(h).shape.Y};
}

extent sizeOf(fakeDesktop& os, windowHandle h) {
    return extent{os.at(h).shape.Width, os.at(h).shape.Height};
}

void expectSameExtent(const extent& a, const extent& b, const std::string& label) {
    EXPECT_EQ(a.Width, b.Width) << label;
    EXPECT_EQ(a.Height, b.Height) << label;
}

void expectSameCorner(const point& a, const point& b, const std::string& label) {
    EXPECT_EQ(a.X, b.X) << label;
    EXPECT_EQ(a.Y, b.Y) << label;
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
        const tracker& t = made.t;
        const windowHandle main = t.windows().hwnd();
        const windowHandle mini = t.windows().mini();
        const windowHandle dialog = t.correction().hwnd();
        const windowHandle prompt = t.prompt().hwnd();

        EXPECT_EQ(t.windows().dpiOf(main), static_cast<int>(c.mainAt)) << c.label;
        EXPECT_EQ(t.windows().dpiOf(dialog), static_cast<int>(c.mainAt)) << c.label;
        EXPECT_EQ(t.windows().dpiOf(mini), static_cast<int>(c.primaryAt)) << c.label;
        EXPECT_EQ(t.windows().dpiOf(prompt), static_cast<int>(c.primaryAt)) << c.label;

        // The main window and the Correct window: their sizes and every control's place and font.
        const std::string onMain = std::string(c.label) + ", main and Correct windows";
        shownLayout mainLayout = layoutOf(made.os, t);
        shownLayout mainExpected = layoutOf(mainThere.os, mainThere.t);
        keepControlsOf(mainLayout, t, {main, dialog});
        keepControlsOf(mainExpected, mainThere.t, {mainThere.t.windows().hwnd(), mainThere.t.correction().hwnd()});
        mainLayout.mini = mainExpected.mini;
        expectSameLayout(mainLayout, mainExpected, onMain);
        expectSameExtent(sizeOf(made.os, dialog), sizeOf(mainThere.os, mainThere.t.correction().hwnd()), onMain);

        // The mini timer and the prompt: also where they are, by the work area's corners.
        const std::string onPrimary = std::string(c.label) + ", mini timer and prompt";
        shownLayout primaryLayout = layoutOf(made.os, t);
        shownLayout primaryExpected = layoutOf(primaryThere.os, primaryThere.t);
        keepControlsOf(primaryLayout, t, {mini, prompt});
        keepControlsOf(primaryExpected, primaryThere.t, {primaryThere.t.windows().mini(), primaryThere.t.prompt().hwnd()});
        primaryLayout.main = primaryExpected.main;
        expectSameLayout(primaryLayout, primaryExpected, onPrimary);
        expectSameCorner(cornerOf(made.os, mini), cornerOf(primaryThere.os, primaryThere.t.windows().mini()), onPrimary);
        expectSameExtent(sizeOf(made.os, prompt), sizeOf(primaryThere.os, primaryThere.t.prompt().hwnd()), onPrimary);
        expectSameCorner(cornerOf(made.os, prompt), cornerOf(primaryThere.os, primaryThere.t.prompt().hwnd()), onPrimary);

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
        EXPECT_EQ(s.t.windows().dpiOf(dialog), static_cast<int>(c.expected)) << c.label;
        expectSameExtent(sizeOf(s.os, dialog), sizeOf(there.os, there.t.correction().hwnd()), c.label);
        shownLayout shown = layoutOf(s.os, s.t);
        shownLayout expected = layoutOf(there.os, there.t);
        keepControlsOf(shown, s.t, {dialog});
        keepControlsOf(expected, there.t, {there.t.correction().hwnd()});
        shown.main = expected.main;
        shown.mini = expected.mini;
        expectSameLayout(shown, expected, c.label);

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
