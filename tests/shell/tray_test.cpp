/*
 * Tests the notification area icon: its tooltip, its menu, how it follows the tracking state and
 * how Quit takes it away. The fixture builds the window, the tests drive the tracker `w` by its
 * methods or by a menu choice planted in `os`, and then read the menus, icons and call log that
 * `os` recorded. Time comes from a test clock, so spans and tooltips can be compared to the
 * second. Where a check compares a whole list of calls, the log has to be cleared after the setup
 * steps, or their calls would be counted too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shell/tray_area.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

// The limit counts UTF-16 units, not characters: 127 of them plus the terminator fill the 128
// units of the tooltip field. The emoji takes two units, so 126 letters plus the emoji make 128; a
// cut at 127 would keep its first half alone, and the tip therefore ends at 126. With 125 letters
// the pair ends exactly at 127 and stays, while "zz" is dropped.
TEST(trayTip, alwaysLeavesRoomForTheTerminator) {
    const struct {
        const char* label;
        std::string text;
        std::u16string tip;
    } cases[] = {
        {"the product name", "Orvane Lumbrel by Mirt", u"Orvane Lumbrel by Mirt"},
        {"127 units fit", std::string(127, 'a'), std::u16string(127, u'a')},
        {"128 units are cut to 127", std::string(128, 'a'), std::u16string(127, u'a')},
        {"a long text is cut to 127", std::string(400, 'b'), std::u16string(127, u'b')},
        {"half a surrogate pair is not kept", std::string(126, 'c') + "\xF0\x9F\x98\x80",
         std::u16string(126, u'c')},
        {"a whole pair before the cut is kept", std::string(125, 'c') + "\xF0\x9F\x98\x80" + "zz",
         std::u16string(125, u'c') + u"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trayTip(c.text), c.tip) << c.label;
    }
}

class tray : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }

    // Each entry becomes its id, a space and its text, so a separator, which has neither, reads "0
    // ". `at` throws when fewer menus were made, which fails the test instead of reading past the
    // end.
    std::vector<std::string> menuTexts(std::size_t i = 0) const {
        std::vector<std::string> texts;
        for (const auto& [id, text] : os.menus.at(i).entries) {
            texts.push_back(std::to_string(id) + " " + text);
        }
        return texts;
    }
};

TEST_F(tray, installTrayAddsTheIconAndRemembersTheOutcome) {
    w.installTray();
    ASSERT_EQ(os.tray.size(), 1u);
    const trayCall& added = os.tray[0];
    EXPECT_EQ(added.command, 0u) << "NIM_ADD";
    EXPECT_EQ(added.icon.Window, w.windows().hwnd());
    EXPECT_EQ(added.icon.ID, 1u);
    EXPECT_EQ(added.icon.Flags, 7u);
    EXPECT_EQ(added.icon.Callback, 32769u);
    EXPECT_EQ(added.icon.Icon, w.windows().icon());
    EXPECT_EQ(added.icon.Tip, u"Orvane Lumbrel by Mirt");
    EXPECT_TRUE(w.tray().added());

    // A refused second attempt must turn the earlier success back to false. Quit reads this flag
    // to decide whether there is an icon to remove, so it has to tell the outcome of the latest
    // attempt.
    os.trayAddSucceeds = false;
    w.installTray();
    EXPECT_FALSE(w.tray().added());
    EXPECT_TRUE(os.boxes.empty()) << "not reported";
}

// The ledger has no tasks here, so the menu has neither task entries nor separators. Start General
// gives way to Pause and Stop as soon as a session exists, in whatever state; Resume is the same
// command 101 as Pause under another label.
TEST_F(tray, theMenuFollowsTheSession) {
    const struct {
        const char* label;
        std::optional<spanKind> kind;
        std::vector<std::string> entries;
    } cases[] = {
        {"no session", std::nullopt, {"117 Open Lumbrel", "100 Start General", "119 Correct\u2026", "115 Collapse to Mini Timer", "116 Quit"}},
        {"active", kind::active, {"117 Open Lumbrel", "101 Pause", "102 Stop", "119 Correct\u2026", "115 Collapse to Mini Timer", "116 Quit"}},
        {"idle", kind::idle, {"117 Open Lumbrel", "101 Pause", "102 Stop", "119 Correct\u2026", "115 Collapse to Mini Timer", "116 Quit"}},
        {"away", kind::away, {"117 Open Lumbrel", "101 Pause", "102 Stop", "119 Correct\u2026", "115 Collapse to Mini Timer", "116 Quit"}},
        {"paused", kind::paused, {"117 Open Lumbrel", "101 Resume", "102 Stop", "119 Correct\u2026", "115 Collapse to Mini Timer", "116 Quit"}},
    };
    for (const auto& c : cases) {
        // A fresh ledger keeps one case's session out of the next. The kind is then set by hand,
        // as reaching idle or away by sampling would need time to pass.
        w.tracking().ledger() = ledger{};
        if (c.kind) {
            w.tracking().ledger().start(clock.now(), task{}, "notepad");
            w.tracking().ledger().Current->Kind = *c.kind;
        }
        // `menuTexts` reads menu 0 by default, so the earlier cases' menus have to go first.
        os.menus.clear();
        w.trayMenu();
        ASSERT_EQ(os.menus.size(), 1u) << c.label;
        EXPECT_EQ(menuTexts(), c.entries) << c.label;
        EXPECT_EQ(os.menus[0].entryFlags, 0u) << c.label << ": plain MF_STRING entries";
        EXPECT_TRUE(os.menus[0].destroyed) << c.label;
    }
}

// The order matters to Windows: without its owner in the foreground a popup menu stays open when
// the user clicks elsewhere, and the empty message posted afterwards lets the menu close properly
// the next time. The menu is tracked at the cursor position, here 1500, 1030, and returns the
// chosen id instead of sending a command.
TEST_F(tray, aChosenEntryRunsBeforeTheMenuIsDestroyed) {
    os.cursor = point{1500, 1030};
    os.menuChoice = ids::startGeneral;
    w.trayMenu();
    const std::vector<std::string> order =
        os.calls({"createPopupMenu", "cursorPos", "setForegroundWindow", "trackPopupMenu", "postMessage", "destroyMenu"});
    EXPECT_EQ(order, (std::vector<std::string>{
                         "createPopupMenu", "cursorPos", "setForegroundWindow main",
                         "trackPopupMenu " + std::to_string(win::tpmReturnCmdRightButton) + " 1500 1030 main",
                         "postMessage main " + std::to_string(win::wmNull) + " 0 0", "destroyMenu"}));
    ASSERT_TRUE(w.tracking().ledger().Current) << "Start General ran";
    EXPECT_EQ(os.log.back(), "destroyMenu") << "after the command and its rendering";
}

TEST_F(tray, dismissingRunsNothingAndStillDestroysTheMenu) {
    // With the flag that returns the command, 0 is what `TrackPopupMenu` gives for a menu closed
    // without a choice, so no entry may use that id.
    os.menuChoice = 0;
    w.trayMenu();
    EXPECT_FALSE(w.tracking().ledger().Current);
    EXPECT_TRUE(os.calls("enableWindow").empty()) << "no command, no rendering";
    ASSERT_EQ(os.menus.size(), 1u);
    EXPECT_TRUE(os.menus[0].destroyed);
}

TEST_F(tray, withoutAMenuNothingHappens) {
    os.popupMenuCreates = false;
    w.trayMenu();
    // The whole log is compared: after the failed creation there is no cursor lookup, no tracking
    // and no attempt to destroy a menu that was never made.
    EXPECT_EQ(os.log, std::vector<std::string>{"createPopupMenu"});
}

TEST_F(tray, quitEndsTheSessionSavesAndDestroysBothWindows) {
    // 09:00 begin   09:00:01 sample   09:00:02 sample   09:00:03 Quit (its own last sample)
    w.installTray();
    begin(w, task{});
    tickAfter(seconds(1));
    tickAfter(seconds(1));
    // The clock moves without a tick, so the third second can get into the history only through
    // the sample that Quit takes itself. Without it the span would end at 09:00:02.
    clock.advance(seconds(1));
    os.log.clear();
    click(ids::quit);
    EXPECT_EQ(timeline::spans(w.tracking().ledger()), std::vector<std::string>{"Active notepad 09:00:00..09:00:03"});
    const std::string saved = savedHistory();
    EXPECT_NE(saved.find("\"Current\":null"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"SessionStart\":\"0001-01-01T00:00:00Z\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"End\":\"2025-03-04T09:00:03Z\""), std::string::npos) << saved;
    // The icon is removed while the window it belongs to still exists. The main window goes last
    // because its destruction posts the quit message that ends the loop.
    EXPECT_EQ(os.calls({"notifyIcon", "destroyWindow", "postQuitMessage"}),
              (std::vector<std::string>{"notifyIcon " + std::to_string(win::nimDelete) + " main 1",
                                        "destroyWindow mini", "destroyWindow main", "postQuitMessage 0"}));
    // Window and id are enough to identify the icon being removed, so the other fields stay empty.
    const trayIcon& removal = os.tray.back().icon;
    EXPECT_EQ(removal.Flags, 0u);
    EXPECT_EQ(removal.Callback, 0u);
    EXPECT_EQ(removal.Icon, iconHandle{});
    EXPECT_TRUE(removal.Tip.empty());
}

// Quit ends the session before it saves, so a failed save leaves the program open with nothing
// running. The one second worked still counts under "Worked today", while the session time is back
// at zero.
TEST_F(tray, aFailingFinalSaveKeepsEverythingOpenUntilQuitIsRetried) {
    w.installTray();
    begin(w, task{});
    tickAfter(seconds(1));
    files.replaceFails = error{"Access is denied."};
    os.log.clear();
    w.quit();
    EXPECT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.calls("notifyIcon"), std::vector<std::string>{"notifyIcon " + std::to_string(win::nimModify) + " main 1"})
        << "the icon stays, showing that nothing runs";
    EXPECT_EQ(os.tray.back().icon.Icon, iconHandle{0x1D4});
    EXPECT_TRUE(os.calls("destroyWindow").empty());
    EXPECT_FALSE(w.tracking().ledger().Current) << "the session stays ended";
    EXPECT_EQ(shown(ids::footer), "Save failed. Use Stop or Quit to retry.");
    EXPECT_EQ(shown(ids::status), "Worked today  00:00:01       Session  00:00:00       Ready");

    // The injected error lasts until it is reset. The second Quit finds no session to end and must
    // still go through to saving and closing.
    files.replaceFails.reset();
    w.quit();
    EXPECT_TRUE(os.at(w.windows().hwnd()).destroyed);
    EXPECT_TRUE(os.quitPosted);
}

TEST_F(tray, quitRemovesOnlyWhatExists) {
    w.windows().forgetMini();
    partAccess::setTrayAdded(w, false);
    w.quit();
    EXPECT_TRUE(os.calls("notifyIcon").empty()) << "the icon was never added";
    EXPECT_EQ(os.calls("destroyWindow"), std::vector<std::string>{"destroyWindow main"});
}

TEST_F(tray, theIconAndTooltipSayWhatRunsAndChangeOnlyWhenTheyDiffer) {
    w.installTray();
    // The task is copied out of the ledger, so the steps below can use it whatever happens to the
    // ledger's list.
    ASSERT_TRUE(w.tracking().ledger().addTask("Write report", false).ok());
    const task report = w.tracking().ledger().Tasks[0];
    const iconHandle running{0x1D2}, paused{0x1D3}, stopped{0x1D4};
    // 09:00 Write report starts; ticks every second; 1:12:05 later the tooltip reads as below.
    const struct {
        const char* label;
        std::function<void()> act;
        iconHandle icon;
        std::u16string tip;
    } steps[] = {
        {"nothing runs", [] {}, stopped, u"Orvane Lumbrel by Mirt \u00B7 Ready"},
        {"a task starts", [&] { begin(w, report); }, running, u"Active \u00B7 Write report \u00B7 0:00:00"},
        {"1:12:05 later", [&] {
             // Ticks 4 s apart stay within the sampling rule's five seconds.
             for (int i = 0; i < 1081; ++i) {
                 tickAfter(seconds(4));
             }
             tickAfter(seconds(1));
         }, running, u"Active \u00B7 Write report \u00B7 1:12:05"},
        {"paused", [&] { w.command(ids::pause, clock.now()); }, paused, u"Paused \u00B7 Write report \u00B7 1:12:05"},
        {"stopped", [&] { w.command(ids::stop, clock.now()); }, stopped, u"Orvane Lumbrel by Mirt \u00B7 Ready"},
        {"general tracking", [&] { w.command(ids::startGeneral, clock.now()); }, running, u"Active \u00B7 General \u00B7 0:00:00"},
    };
    for (const auto& s : steps) {
        // The tick after each step refreshes the icon at an unchanged time, which is why pausing
        // still shows 1:12:05. Even the first step causes a change, from the bare product name set
        // at installation to the text ending in "Ready".
        s.act();
        tick();
        ASSERT_FALSE(os.tray.empty()) << s.label;
        const trayCall& last = os.tray.back();
        EXPECT_EQ(last.command, win::nimModify) << s.label;
        EXPECT_EQ(last.icon.Flags, win::nifIcon | win::nifTip) << s.label;
        EXPECT_EQ(last.icon.Icon, s.icon) << s.label;
        EXPECT_EQ(last.icon.Tip, s.tip) << s.label;
    }
    const std::size_t calls = os.tray.size();
    tick();
    tick();
    EXPECT_EQ(os.tray.size(), calls) << "the same second again: no call";
}

TEST_F(tray, theIconAddedAgainAfterTheTaskbarReturnsShowsTheCurrentState) {
    w.installTray();
    begin(w, task{});
    tickAfter(seconds(3));
    // A restarted taskbar has forgotten its icons, so the icon must be added, not modified. It
    // carries the running state at once instead of the bare product name a first installation
    // shows.
    w.windowProc(mainWindow(), os.taskbarCreatedMessage, 0, 0);
    const trayCall& again = os.tray.back();
    EXPECT_EQ(again.command, win::nimAdd);
    EXPECT_EQ(again.icon.Icon, iconHandle{0x1D2});
    EXPECT_EQ(again.icon.Tip, u"Active \u00B7 General \u00B7 0:00:03");
}

TEST_F(tray, withoutItsTrayIconsTheApplicationIconServes) {
    // The fixture's window already has its icons, so this needs a second tracker whose desktop
    // refuses them before the window is built.
    fakeDesktop desk;
    desk.trayIconsLoad = false;
    tracker t(desk, clock, files);
    buildWindow(t, desk, false);
    for (const trayState state : {trayState::running, trayState::paused, trayState::stopped}) {
        EXPECT_EQ(t.windows().trayIconFor(state), t.windows().icon());
    }
}

TEST_F(tray, theMenuOffersUpToTenTasksMostUsedFirst) {
    // Twelve tasks; task i (from 1) has i minutes in the last 30 days, task 3 also 10 hours 40
    // days ago (too old to count). Task 12 runs.
    ledger& l = w.tracking().ledger();
    for (int i = 1; i <= 12; ++i) {
        // A single ampersand in a menu text marks the next letter as a shortcut, so this name must
        // come out as "R&&D".
        ASSERT_TRUE(l.addTask(i == 5 ? "R&D" : "Task " + std::to_string(i), false).ok());
    }
    const instant now = clock.now();
    for (int i = 1; i <= 12; ++i) {
        entry e;
        // Starts lie 20 minutes apart and no entry lasts longer than 12, so the entries never
        // overlap.
        e.Start = now - std::chrono::hours(24 * 2) - std::chrono::minutes(i * 20);
        e.End = e.Start + std::chrono::minutes(i);
        e.TaskID = i;
        e.TaskName = l.Tasks[static_cast<std::size_t>(i - 1)].Name;
        e.App = "notepad";
        e.Kind = kind::active;
        l.History.push_back(e);
    }
    entry old;
    old.Start = now - std::chrono::hours(24 * 40);
    old.End = old.Start + std::chrono::hours(10);
    old.TaskID = 3;
    old.TaskName = "Task 3";
    old.Kind = kind::active;
    l.History.push_back(old);
    begin(w, l.Tasks[11]);

    w.trayMenu();
    // Ids follow the position in the menu, not the task: Task 12 with 12 minutes gets 200 and Task
    // 3 with 3 minutes gets 209. Tasks 2 and 1 fall off the end. If the old ten hours counted,
    // Task 3 would lead with 603 minutes.
    const std::vector<std::string> expected = {
        "117 Open Lumbrel", "0 ",         "200 Task 12", "201 Task 11", "202 Task 10", "203 Task 9",
        "204 Task 8",       "205 Task 7", "206 Task 6",  "207 R&&D",    "208 Task 4",  "209 Task 3",
        "0 ",               "101 Pause",  "102 Stop",    "119 Correct\u2026",          "115 Collapse to Mini Timer",
        "116 Quit"};
    EXPECT_EQ(menuTexts(), expected);
    const std::vector<std::string> appended = os.calls("appendMenu");
    EXPECT_EQ(appended.at(2), "appendMenu " + std::to_string(win::mfChecked) + " 200 Task 12") << "the running task ticked";
    EXPECT_EQ(appended.at(3), "appendMenu 0 201 Task 11");
}

TEST_F(tray, choosingATaskStartsOrSwitchesToItAndNothingForTheRunningOne) {
    ledger& l = w.tracking().ledger();
    ASSERT_TRUE(l.addTask("Email", false).ok());
    ASSERT_TRUE(l.addTask("Write report", false).ok());
    const struct {
        const char* label;
        int choice;  // the menu's id
        std::int64_t runningAfter;
        std::size_t closedAfter;
    } steps[] = {
        {"nothing runs: the first offered task starts", 200, 1, 0},
        {"the running task: nothing changes", 200, 1, 0},
        {"the other task: a switch, one span closed", 201, 2, 1},
    };
    for (const auto& s : steps) {
        tickAfter(seconds(1));
        os.menuChoice = s.choice;
        w.trayMenu();
        ASSERT_TRUE(l.Current.has_value()) << s.label;
        EXPECT_EQ(l.Current->TaskID, s.runningAfter) << s.label;
        EXPECT_EQ(l.History.size(), s.closedAfter) << s.label;
        EXPECT_TRUE(os.menus.back().destroyed) << s.label;
    }
}

TEST_F(tray, aTaskDeletedWhileTheMenuIsOpenIsNotStarted) {
    ledger& l = w.tracking().ledger();
    ASSERT_TRUE(l.addTask("Email", false).ok());
    // The deletion happens between building the menu and receiving the choice, so the returned id
    // stands for a task that no longer exists.
    os.whileMenuOpen = [&](const popupMenu&) { l.removeTask(1); };
    os.menuChoice = ids::trayTaskFirst;
    w.trayMenu();
    EXPECT_FALSE(l.Current.has_value());
}

}  // namespace
}  // namespace lumbrel::testing
