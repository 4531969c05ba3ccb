/*
 * Checks the small always-on-top window: where it opens, what it is made of, when it is created or
 * merely shown, and how it trades places with the main window. Each test drives the tracker `w`
 * and then reads the simulated desktop `os`, which keeps both the state of the windows and a log
 * of the calls made. Tests that look at calls clear that log after their preparation, so that what
 * remains comes from the step under test. Rendered text is read back from the controls.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/shell/placement.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

class miniTimer : public shellTest {
protected:
    // After this the mini timer does not exist yet: a refused creation leaves its handle null, so
    // a test that needs it calls showMini or collapse first.
    void SetUp() override { setUpWindow(false); }
    // Looks the handle up on each call, so it follows a window that was forgotten and made again.
    const windowSpec& miniSpec() { return os.at(w.windows().mini()).shape; }
};

TEST_F(miniTimer, sitsBelowTheTopRightOfTheWorkArea) {
    // The left edge lies 145 pixels from the work area's right at 96 DPI (1920 - 145 = 1775) and
    // 181 at 120 (145 * 1.25 = 181.25). The top is 48 below the area's top, so 40 + 48 = 88 under
    // a taskbar. Without a work area the place stays 80, 80 while the size still scales.
    const struct {
        const char* label;
        int dpi;
        std::optional<rect> area;
        int x, y, width, height;
    } cases[] = {
        {"96 DPI", 96, rect{0, 0, 1920, 1040}, 1775, 48, 126, 176},
        {"120 DPI", 120, rect{0, 0, 1920, 1040}, 1920 - 181, 60, 158, 220},
        {"taskbar at the top", 96, rect{0, 40, 1920, 1080}, 1775, 88, 126, 176},
        {"work area unreadable: unscaled 80, 80", 120, std::nullopt, 80, 80, 158, 220},
    };
    for (const auto& c : cases) {
        // An existing mini timer would stay where it is, so each case has to make a new one.
        w.windows().forgetMini();
        partAccess::setDpi(w, c.dpi);
        // The primary monitor, where it opens, is drawn at that DPI too.
        os.systemDpi = static_cast<std::uint32_t>(c.dpi);
        os.workAreaRect = c.area;
        ASSERT_TRUE(w.windows().showMini()) << c.label;
        EXPECT_EQ(miniSpec().X, c.x) << c.label;
        EXPECT_EQ(miniSpec().Y, c.y) << c.label;
        EXPECT_EQ(miniSpec().Width, c.width) << c.label;
        EXPECT_EQ(miniSpec().Height, c.height) << c.label;
    }
}

TEST_F(miniTimer, isAToolWindowWithSixControls) {
    ASSERT_TRUE(w.windows().showMini());
    EXPECT_EQ(miniSpec().ExStyle, win::wsExToolWindow | win::wsExTopmost);
    EXPECT_EQ(miniSpec().ClassName, u"Mirt.OrvaneLumbrel.2");
    EXPECT_EQ(miniSpec().Title, u"Lumbrel");
    EXPECT_EQ(miniSpec().Style, win::wsCaption | win::wsSysMenu) << "not visible when created";
    EXPECT_EQ(miniSpec().Parent, windowHandle{});
    EXPECT_EQ(miniSpec().MenuOrId, 0u);
    EXPECT_EQ(miniSpec().Instance, w.windows().instance());

    const placed controls[] = {
        {ids::miniSession, u"STATIC", u"", 7, 6, 103, 20, win::ssCenter},
        {ids::miniToday, u"STATIC", u"", 4, 27, 109, 19, win::ssCenter},
        {ids::miniStart, u"BUTTON", u"Start", 9, 49, 97, 23, win::wsTabStop},
        {ids::miniStop, u"BUTTON", u"Stop", 9, 75, 97, 23, win::wsTabStop},
        {ids::miniOpen, u"BUTTON", u"Open", 9, 101, 97, 23, win::wsTabStop},
        {ids::miniTask, u"STATIC", u"", 4, 127, 109, 18, win::ssCenter | win::ssNoPrefix | win::ssEndEllipsis},
    };
    // The window comes first, then its controls in table order; comparing the whole list also
    // catches an extra control.
    std::vector<std::string> created;
    for (const placed& c : controls) {
        expectPlaced(os, w.windows(), c, w.windows().mini());
        created.push_back("createWindow #" + std::to_string(c.id));
    }
    created.insert(created.begin(), "createWindow Lumbrel");
    EXPECT_EQ(os.calls("createWindow"), created);
    EXPECT_EQ(os.calls("showWindow").back(), "showWindow mini " + std::to_string(win::swShowNoActivate))
        << "shown without taking the focus";
}

TEST_F(miniTimer, isCreatedOnceAndOnlyShownWhenHidden) {
    ASSERT_TRUE(w.windows().showMini());
    os.log.clear();
    ASSERT_TRUE(w.windows().showMini());
    EXPECT_TRUE(os.calls("createWindow").empty());
    EXPECT_TRUE(os.calls("showWindow").empty()) << "already visible";
    // Hidden directly on the desktop, and the log cleared afterwards, so this call is not counted
    // as one of showMini's.
    os.showWindow(w.windows().mini(), 0);
    os.log.clear();
    ASSERT_TRUE(w.windows().showMini());
    EXPECT_EQ(os.calls("showWindow"),
              std::vector<std::string>{"showWindow mini " + std::to_string(win::swShowNoActivate)});
    EXPECT_TRUE(os.calls("workArea").empty()) << "the user may have moved it; it stays where it is";
}

TEST_F(miniTimer, aFailedCreationIsTriedAgainLater) {
    // The main window already exists by now, so the refusal meets just the mini timer.
    os.refuseWindow = [](const windowSpec& s) { return s.Title == u"Lumbrel"; };
    EXPECT_FALSE(w.windows().showMini());
    EXPECT_EQ(w.windows().mini(), windowHandle{});
    EXPECT_EQ(ctl(ids::miniStart), windowHandle{});
    os.refuseWindow = nullptr;
    EXPECT_TRUE(w.windows().showMini());
    EXPECT_NE(w.windows().mini(), windowHandle{});
}

TEST_F(miniTimer, collapseHidesTheMainWindowAndRenders) {
    // No showMini before this: collapse brings up the mini timer itself.
    ASSERT_TRUE(w.collapse(clock.now()));
    EXPECT_FALSE(os.at(w.windows().hwnd()).visible);
    EXPECT_TRUE(os.at(w.windows().mini()).visible);
    EXPECT_EQ(shown(ids::miniToday), "Today 00:00:00");

    os.log.clear();
    EXPECT_TRUE(w.collapse(clock.now())) << "already hidden";
    EXPECT_FALSE(os.calls("enableWindow").empty()) << "still renders";
}

TEST_F(miniTimer, collapseWithoutAMiniTimerLeavesTheMainWindow) {
    os.refuseWindow = [](const windowSpec& s) { return s.Title == u"Lumbrel"; };
    EXPECT_FALSE(w.collapse(clock.now()));
    EXPECT_TRUE(os.at(w.windows().hwnd()).visible);
    // Visibility at the end would not reveal a main window hidden and then shown again; the log
    // does.
    for (const std::string& call : os.calls("showWindow")) {
        EXPECT_FALSE(call.starts_with("showWindow main")) << call;
    }
}

TEST_F(miniTimer, openShowsRaisesAndRenders) {
    w.windows().showMini();
    w.collapse(clock.now());
    os.log.clear();
    w.open(clock.now());
    const std::vector<std::string> order = os.calls({"showWindow", "setForegroundWindow", "enableWindow"});
    // Stops here if calls are missing, since the next lines index up to 2.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "showWindow main " + std::to_string(win::swShow));
    EXPECT_EQ(order[1], "setForegroundWindow main") << "the mini timer is visible, so showMini shows nothing";
    EXPECT_TRUE(order[2].starts_with("enableWindow")) << "renderTimer, then renderView";
    EXPECT_EQ(os.calls("showWindow").back(), "showWindow #6 " + std::to_string(win::swHide)) << "renderView last";
    EXPECT_TRUE(os.at(w.windows().hwnd()).visible);
    EXPECT_TRUE(os.at(w.windows().mini()).visible);
}

TEST_F(miniTimer, showsTheRunningTaskAndWhetherItIsPaused) {
    ASSERT_TRUE(w.windows().showMini());
    ASSERT_TRUE(w.tracking().ledger().addTask("Write & send report", false).ok());
    const task report = w.tracking().ledger().Tasks[0];
    // The steps run in order on one tracker, each from the state the previous one left: the same
    // pause command first pauses, then resumes.
    const struct {
        const char* label;
        std::function<void()> act;
        std::string shown;
    } steps[] = {
        {"nothing runs", [] {}, "Ready"},
        {"general tracking", [&] { w.command(ids::startGeneral, clock.now()); }, "General"},
        {"paused", [&] { w.command(ids::pause, clock.now()); }, "Paused \u00B7 General"},
        {"resumed", [&] { w.command(ids::pause, clock.now()); }, "General"},
        {"switched to a task", [&] {
             // startTask takes the task from the list's selection, so the selection is set first;
             // the general tracking still running is replaced without a stop.
             os.at(ctl(ids::taskList)).selection = 0;
             w.command(ids::startTask, clock.now());
         }, "Write & send report"},
        {"the task paused", [&] { w.command(ids::pause, clock.now()); }, "Paused \u00B7 Write & send report"},
        {"stopped", [&] { w.command(ids::stop, clock.now()); }, "Ready"},
    };
    static_cast<void>(report);
    for (const auto& s : steps) {
        // Time moves before the action, whose lambda reads the clock when called, and the tick
        // follows so that the text is checked after a further timer update.
        clock.advance(std::chrono::seconds(5));
        s.act();
        tick();
        EXPECT_EQ(shown(ids::miniTask), s.shown) << s.label;
    }
}

}  // namespace
}  // namespace lumbrel::testing
