/*
 * Records the sizes, places and fonts of the tracker's windows from the fake desktop and compares
 * two such records control by control. layoutOf takes the record, keepControlsOf can narrow it to
 * some parent windows, and expectSameLayout reports each difference under a label. startedAt
 * supplies a tracker to compare with, and openCorrectionAndPrompt opens two more windows on it.
 */
#include "tests/shell/shown_layout.h"

#include <algorithm>
#include <utility>

namespace lumbrel::testing {

shownLayout layoutOf(fakeDesktop& os, const tracker& t) {
    shownLayout out;
    const windowSpec& main = os.at(t.windows().hwnd()).shape;
    const windowSpec& mini = os.at(t.windows().mini()).shape;
    out.main = extent{main.Width, main.Height};
    out.mini = extent{mini.Width, mini.Height};
    for (const auto& [id, c] : t.windows().controls()) {
        const windowSpec& shape = os.at(c.HWND).shape;
        const std::optional<fontSpec> font = os.fontOf(c.HWND);
        // A missing font is reported but does not stop the record, since ASSERT_TRUE cannot be
        // used in a function that returns a value; zeros and an empty face stand in.
        EXPECT_TRUE(font.has_value()) << id;
        out.controls[id] = {shape.X, shape.Y, shape.Width, shape.Height, font ? font->Height : 0, font ? font->Weight : 0,
                            font ? font->Face : u""};
    }
    return out;
}

void keepControlsOf(shownLayout& layout, const tracker& t, const std::vector<windowHandle>& tops) {
    std::erase_if(layout.controls, [&](const auto& entry) {
        // The tracker must still have each recorded control, as at() throws for an unknown id.
        const windowHandle parent = t.windows().controls().at(entry.first).Parent;
        return std::find(tops.begin(), tops.end(), parent) == tops.end();
    });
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

startedAt::startedAt(std::uint32_t dpi, std::vector<fakeMonitor> screens, point startedFrom) {
    // The desktop's answers are set before buildWindow, which makes the windows on it.
    os.systemDpi = dpi;
    os.monitors = std::move(screens);
    os.defaultPlace = startedFrom;
    buildWindow(t, os, true);
}

void startedAt::openCorrectionAndPrompt() {
    const windowHandle main = t.windows().hwnd();
    os.tick = 10'000'000;
    // The last input equals the tick, so idle time reads as zero.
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

}  // namespace lumbrel::testing
