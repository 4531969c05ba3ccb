// A window moved to a monitor of another scale is laid out as if the tracker had started there.

#include <gtest/gtest.h>

#include "tests/shell/shown_layout.h"

namespace lumbrel::testing {
namespace {

TEST(dpiChange, bothWindowsLookAsIfStartedAtTheNewDpi) {
    // From the laptop's 150 % to a monitor's 100 %, and back; 125 % and 200 % on the way.
    const struct {
        std::uint32_t from;
        std::uint32_t to;
    } moves[] = {{96, 120}, {96, 144}, {96, 192}, {144, 96}, {144, 120}, {192, 96}, {120, 192}};
    for (const auto& m : moves) {
        const std::string label = std::to_string(m.from) + " to " + std::to_string(m.to) + " DPI";
        startedAt moved(m.from);
        moved.os.moveToDpi(moved.t.windows().hwnd(), m.to);
        moved.os.moveToDpi(moved.t.windows().mini(), m.to);
        startedAt there(m.to);
        expectSameLayout(layoutOf(moved.os, moved.t), layoutOf(there.os, there.t), label);
        EXPECT_EQ(moved.t.windows().dpi(), static_cast<int>(m.to)) << label;
    }
}

TEST(dpiChange, theCorrectWindowAndThePromptLookAsIfMadeAtTheNewDpi) {
    const struct {
        std::uint32_t from;
        std::uint32_t to;
    } moves[] = {{144, 96}, {96, 120}, {96, 144}, {96, 192}, {192, 120}};
    for (const auto& m : moves) {
        const std::string label = std::to_string(m.from) + " to " + std::to_string(m.to) + " DPI";
        startedAt moved(m.from);
        moved.openCorrectionAndPrompt();
        const windowHandle dialog = moved.t.correction().hwnd();
        const windowHandle prompt = moved.t.prompt().hwnd();
        moved.os.moveToDpi(dialog, m.to);
        moved.os.moveToDpi(prompt, m.to);
        startedAt there(m.to);
        there.openCorrectionAndPrompt();

        // Both windows' outer sizes, and every control's place and font: the main window and the
        // mini timer stayed where they were, so only these two windows' controls differ.
        const auto outer = [](fakeDesktop& os, windowHandle h) {
            const windowSpec& shape = os.at(h).shape;
            return std::pair{shape.Width, shape.Height};
        };
        EXPECT_EQ(outer(moved.os, dialog), outer(there.os, there.t.correction().hwnd())) << label;
        EXPECT_EQ(outer(moved.os, prompt), outer(there.os, there.t.prompt().hwnd())) << label;
        shownLayout changed = layoutOf(moved.os, moved.t);
        shownLayout started = layoutOf(there.os, there.t);
        keepControlsOf(changed, moved.t, {dialog, prompt});
        keepControlsOf(started, there.t, {there.t.correction().hwnd(), there.t.prompt().hwnd()});
        EXPECT_EQ(changed.controls.size(), 14u) << label << ": ten controls in the Correct window, four in the prompt";
        changed.main = started.main;
        changed.mini = started.mini;
        expectSameLayout(changed, started, label);

        // The fonts of both DPIs stay while windows are drawn at each.
        for (const auto& [id, c] : moved.t.windows().controls()) {
            EXPECT_TRUE(moved.os.gdiObjects.contains(moved.os.at(c.HWND).font.word()))
                << label << ": control " << id << " is drawn with a font that was deleted";
        }
        EXPECT_EQ(moved.os.gdiObjects.size(), 6u + 1u) << label << ": three fonts for each DPI in use and the brush";
    }
}

TEST(dpiChange, aWindowTakesTheSuggestedRectangleAndKeepsItsOwnScale) {
    // The main window goes to the 100 % monitor, the mini timer stays on the 150 % one.
    startedAt s(144);
    const windowHandle main = s.t.windows().hwnd();
    const windowHandle mini = s.t.windows().mini();
    const rect suggested{2000, 100, 2696, 607};
    s.os.log.clear();
    s.t.windowProc(main, win::wmDpiChanged, (96u << 16) | 96u, reinterpret_cast<lparam>(&suggested));
    EXPECT_EQ(s.os.calls("moveWindow").back(), "moveWindow main 2000 100 696 507 1");
    const windowSpec& shape = s.os.at(main).shape;
    EXPECT_EQ(shape.X, 2000);
    EXPECT_EQ(shape.Width, 696);

    // Each window's controls are drawn at its own DPI: the main window's at 96, the mini timer's
    // still at 144, with fonts of that DPI, which stay until neither window uses them.
    EXPECT_EQ(s.os.at(s.os.control(ids::taskList)).shape.Width, 648);
    EXPECT_EQ(s.os.fontOf(s.os.control(ids::status))->Height, -15);
    EXPECT_EQ(s.os.fontOf(s.os.control(ids::title))->Height, -23);
    EXPECT_EQ(s.os.at(s.os.control(ids::miniStart)).shape.Width, 146);
    EXPECT_EQ(s.os.fontOf(s.os.control(ids::miniStart))->Height, -23);
    EXPECT_EQ(s.os.at(mini).shape.Width, 189);
    for (const auto& [id, c] : s.t.windows().controls()) {
        const std::uintptr_t font = s.os.at(c.HWND).font.word();
        EXPECT_TRUE(s.os.gdiObjects.contains(font)) << "control " << id << " is drawn with a font that was deleted";
    }
    EXPECT_EQ(s.os.gdiObjects.size(), 6u + 1u) << "three fonts for each DPI in use and the brush";

    // Once the mini timer follows, the fonts of 144 DPI are given back.
    s.os.moveToDpi(mini, 96);
    EXPECT_EQ(s.os.fontOf(s.os.control(ids::miniStart))->Height, -15);
    EXPECT_EQ(s.os.gdiObjects.size(), 3u + 1u);
    for (const auto& [id, c] : s.t.windows().controls()) {
        EXPECT_TRUE(s.os.gdiObjects.contains(s.os.at(c.HWND).font.word())) << id;
    }
}

TEST(dpiChange, theAskedSizeIsTheStartUpSizeAtThatDpi) {
    startedAt s(96);
    // The fake frame adds 6 by 29 pixels to the client area at any DPI; the main window is
    // 696 by 507 at 96 DPI.
    const struct {
        const char* label;
        windowHandle window;
        extent now;  // the outer size Windows hands in
        std::uint32_t dpi;
        lresult answer;
        extent size;
    } cases[] = {
        {"main window at 120", s.t.windows().hwnd(), {696, 507}, 120, 1, {869, 627}},
        {"main window at 192", s.t.windows().hwnd(), {696, 507}, 192, 1, {1386, 985}},
        {"main window made 200 by 100 larger, at 192", s.t.windows().hwnd(), {896, 607}, 192, 1, {1786, 1185}},
        {"mini timer at 144", s.t.windows().mini(), {126, 176}, 144, 1, {189, 264}},
        {"a window not its own: left to Windows", windowHandle{0x7777}, {1, 2}, 144, 0, {1, 2}},
    };
    for (const auto& c : cases) {
        extent size = c.now;
        EXPECT_EQ(s.t.windowProc(c.window, win::wmGetDpiScaledSize, (c.dpi << 16) | c.dpi, reinterpret_cast<lparam>(&size)),
                  c.answer)
            << c.label;
        EXPECT_EQ(size.Width, c.size.Width) << c.label;
        EXPECT_EQ(size.Height, c.size.Height) << c.label;
    }
}

}  // namespace
}  // namespace lumbrel::testing
