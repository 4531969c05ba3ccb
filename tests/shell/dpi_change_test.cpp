// A window moved to a monitor of another scale is laid out as if the tracker had started there.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// What a user sees of the two windows: each window's outer size, and each control's place and
// font, by id.
struct shownLayout {
    extent main;
    extent mini;
    struct shownControl {
        std::int32_t x, y, width, height;
        std::int32_t fontHeight, fontWeight;
        std::u16string face;
        friend bool operator==(const shownControl&, const shownControl&) = default;
    };
    std::map<int, shownControl> controls;
};

shownLayout layoutOf(fakeDesktop& os, const tracker& t) {
    shownLayout out;
    const windowSpec& main = os.at(t.windows().hwnd()).shape;
    const windowSpec& mini = os.at(t.windows().mini()).shape;
    out.main = extent{main.Width, main.Height};
    out.mini = extent{mini.Width, mini.Height};
    for (const auto& [id, c] : t.windows().controls()) {
        const windowSpec& shape = os.at(c.HWND).shape;
        const std::optional<fontSpec> font = os.fontOf(c.HWND);
        EXPECT_TRUE(font.has_value()) << id;
        out.controls[id] = {shape.X, shape.Y, shape.Width, shape.Height, font ? font->Height : 0, font ? font->Weight : 0,
                            font ? font->Face : u""};
    }
    return out;
}

// A tracker started on a desktop whose system DPI is `dpi`, both windows made.
struct startedAt {
    explicit startedAt(std::uint32_t dpi) {
        os.systemDpi = dpi;
        buildWindow(t, os, true);
    }
    fakeDesktop os;
    fakeClock clock;
    testFiles files;
    tracker t{os, clock, files};

    // The Correct window opened, and the prompt after ten minutes locked during a session.
    void openCorrectionAndPrompt() {
        const windowHandle main = t.windows().hwnd();
        os.tick = 10'000'000;
        os.lastInput = static_cast<std::uint32_t>(os.tick);
        t.windowProc(main, win::wmCommand, static_cast<wparam>(ids::correct), 0);
        begin(t, task{});
        clock.advance(std::chrono::seconds(1));
        t.windowProc(main, win::wmWtsSessionChange, win::wtsSessionLock, 0);
        clock.advance(std::chrono::minutes(10));
        t.windowProc(main, win::wmWtsSessionChange, win::wtsSessionUnlock, 0);
        ASSERT_TRUE(t.correction().isOpen());
        ASSERT_TRUE(t.prompt().isOpen());
    }
};

// Whether control `id` lies in one of the `tops`.
bool isOn(const tracker& t, int id, std::initializer_list<windowHandle> tops) {
    const windowHandle parent = t.windows().controls().at(id).Parent;
    return std::find(tops.begin(), tops.end(), parent) != tops.end();
}

void expectSameLayout(const shownLayout& changed, const shownLayout& started, const std::string& label) {
    EXPECT_EQ(changed.main.Width, started.main.Width) << label;
    EXPECT_EQ(changed.main.Height, started.main.Height) << label;
    EXPECT_EQ(changed.mini.Width, started.mini.Width) << label;
    EXPECT_EQ(changed.mini.Height, started.mini.Height) << label;
    ASSERT_EQ(changed.controls.size(), started.controls.size()) << label;
    for (const auto& [id, c] : started.controls) {
        const auto& d = changed.controls.at(id);
        EXPECT_EQ(d.x, c.x) << label << ", control " << id;
        EXPECT_EQ(d.y, c.y) << label << ", control " << id;
        EXPECT_EQ(d.width, c.width) << label << ", control " << id;
        EXPECT_EQ(d.height, c.height) << label << ", control " << id;
        EXPECT_EQ(d.fontHeight, c.fontHeight) << label << ", control " << id;
        EXPECT_EQ(d.fontWeight, c.fontWeight) << label << ", control " << id;
        EXPECT_EQ(d.face, c.face) << label << ", control " << id;
    }
}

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
        std::erase_if(changed.controls, [&](const auto& c) { return !isOn(moved.t, c.first, {dialog, prompt}); });
        std::erase_if(started.controls, [&](const auto& c) {
            return !isOn(there.t, c.first, {there.t.correction().hwnd(), there.t.prompt().hwnd()});
        });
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
