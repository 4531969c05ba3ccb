/*
 * Checks what the windows show for a given ledger, view and instant: the status line, the button
 * labels and states, the visible group of controls and the rows of the task list. Tests mostly put
 * spans straight into the ledger, set the clock, call one render method and read the texts and
 * logged calls back from the fake desktop. Those on the running task's row go through real ticks
 * and commands instead. Where a test counts calls after earlier activity, it clears the log first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Only active spans carry an application; the other kinds leave it empty. The parameter named kind
// does not hide kind::active, because a name in front of the double colon is looked up among
// namespaces and types only.
entry spanOf(spanKind kind, std::int64_t taskId, std::string_view taskName, instant start, instant end) {
    entry e;
    e.Start = start;
    e.End = end;
    e.TaskID = taskId;
    e.TaskName = std::string(taskName);
    e.App = kind == kind::active ? "notepad" : "";
    e.Kind = kind;
    return e;
}

instant at(std::string_view time) {
    return timeline::at(time);
}

class render : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
};

TEST_F(render, statusWithNothingTracked) {
    w.renderTimer(clock.now());
    EXPECT_EQ(shown(ids::status), "Worked today  00:00:00       Session  00:00:00       Ready");
    EXPECT_EQ(shown(ids::miniSession), "00:00:00");
    EXPECT_EQ(shown(ids::miniToday), "Today 00:00:00");
    EXPECT_EQ(shown(ids::pause), "Pause");
    EXPECT_EQ(shown(ids::miniStart), "Start");
    EXPECT_EQ(shown(ids::footer), "Local history / Idle after 5 minutes");
    // The exact order is checked: buttons being enabled come before those being disabled, so that
    // the focus has somewhere to go when its button is switched off.
    EXPECT_EQ(os.calls("enableWindow"), (std::vector<std::string>{"enableWindow #100 1", "enableWindow #107 1",
                                                                  "enableWindow #101 0", "enableWindow #102 0",
                                                                  "enableWindow #34 0"}));
    EXPECT_TRUE(enabled(ids::miniStart)) << "never disabled";
}

TEST_F(render, statusOfARunningSession) {
    // yesterday 23:30 ... 00:30 today   general, Active   (30 min today)
    //           08:00 ... 08:30         Inbox, Active     (30 min)
    //           08:40 ... 08:50         general, Active   (10 min)
    // session   09:00 ... 09:10         Write report, Active (10 min)
    //           09:10 ... 09:15         Write report, Idle
    //           09:15 ... 09:20 (open, last sample)  Write report, Active (5 min)
    ledger& l = w.tracking().ledger();
    // Starts at 23:30 the day before, so only the half hour after midnight may count for today.
    l.History.push_back(spanOf(kind::active, 0, "", at("00:30:00") - hours(1), at("00:30:00")));
    l.History.push_back(spanOf(kind::active, 1, "Inbox", at("08:00:00"), at("08:30:00")));
    l.History.push_back(spanOf(kind::active, 0, "", at("08:40:00"), at("08:50:00")));
    l.History.push_back(spanOf(kind::active, 2, "Write report", at("09:00:00"), at("09:10:00")));
    l.History.push_back(spanOf(kind::idle, 2, "Write report", at("09:10:00"), at("09:15:00")));
    l.Current = spanOf(kind::active, 2, "Write report", at("09:15:00"), at("09:20:00"));
    // Separates the session from earlier work: the general span at 08:40 counts for the day but
    // not for the session.
    l.SessionStart = at("09:00:00");
    // Half a minute past the last sample. An open span counts only up to its End, so these 30
    // seconds appear nowhere: today is 30 + 30 + 10 + 10 + 5 = 85 minutes, the session 10 + 5 =
    // 15, and the idle five minutes are in neither.
    clock.set("09:20:30");
    w.renderTimer(clock.now());
    EXPECT_EQ(shown(ids::status), "Worked today  01:25:00       Session  00:15:00       Active / Write report");
    EXPECT_EQ(shown(ids::miniSession), "00:15:00");
    EXPECT_EQ(shown(ids::miniToday), "Today 01:25:00");
}

TEST_F(render, stateTextAndButtonsFollowTheOpenSpan) {
    const struct {
        const char* label;
        spanKind kind;
        std::string taskName;
        std::string state;
        std::string pauseLabel;
    } cases[] = {
        {"general tracking, active", kind::active, "", "Active / General tracking", "Pause"},
        {"a task's idle span", kind::idle, "Inbox", "Idle / Inbox", "Pause"},
        {"away", kind::away, "", "Away / General tracking", "Pause"},
        {"a paused task", kind::paused, "Write report", "Paused / Write report", "Resume"},
    };
    for (const auto& c : cases) {
        w.tracking().ledger() = ledger{};
        // The span has no length, so both totals stay at zero and only the state text and labels
        // vary. An empty task name goes with ID 0, general tracking.
        w.tracking().ledger().Current = spanOf(c.kind, c.taskName.empty() ? 0 : 5, c.taskName, at("09:00:00"), at("09:00:00"));
        w.tracking().ledger().SessionStart = at("09:00:00");
        os.log.clear();
        w.renderTimer(clock.now());
        EXPECT_EQ(shown(ids::status), "Worked today  00:00:00       Session  00:00:00       " + c.state) << c.label;
        EXPECT_EQ(shown(ids::pause), c.pauseLabel) << c.label;
        EXPECT_EQ(shown(ids::miniStart), c.pauseLabel) << c.label;
        // Start Task stays enabled: it switches the running session to the selected task. The
        // buttons that are enabled come first, to take the focus of the one disabled.
        EXPECT_EQ(os.calls("enableWindow"), (std::vector<std::string>{"enableWindow #107 1", "enableWindow #101 1",
                                                                      "enableWindow #102 1", "enableWindow #34 1",
                                                                      "enableWindow #100 0"}))
            << c.label;
    }
}

// The first call writes the texts and the second finds them unchanged, so nothing is sent to the
// controls. Enabled states are not compared with earlier ones and are set again on each call.
TEST_F(render, unchangedTextsAreLeftAloneButEnabledStatesAreSetEveryTime) {
    w.renderTimer(clock.now());
    os.log.clear();
    w.renderTimer(clock.now());
    EXPECT_TRUE(os.calls("setWindowText").empty());
    EXPECT_EQ(os.calls("enableWindow").size(), 5u);
}

class renderWithoutMini : public shellTest {
protected:
    void SetUp() override { setUpWindow(false); }
};

// The mini timer's controls do not exist here, so a render that still addressed them would be seen
// in the log. Four enable calls remain of the usual five.
TEST_F(renderWithoutMini, onlyTheMainWindowIsUpdated) {
    w.renderTimer(clock.now());
    for (const std::string& call : os.calls({"setWindowText", "enableWindow"})) {
        for (const char* miniControl : {"#31", "#32", "#33", "#34", "#35"}) {
            EXPECT_EQ(call.find(miniControl), std::string::npos) << call;
        }
    }
    EXPECT_EQ(os.calls("enableWindow").size(), 4u) << "34 is skipped";
    EXPECT_EQ(shown(ids::status), "Worked today  00:00:00       Session  00:00:00       Ready");
}

TEST_F(render, viewsShowTheirGroupAndMarkTheirButton) {
    const struct {
        const char* label;
        shownView view;
        bool tasks;
        const char* buttons[4];
    } cases[] = {
        {"no choice yet counts as Tasks", shownView{}, true, {"\u2022 Tasks", "Hours", "App Usage", "Activity"}},
        {"Tasks", taskList, true, {"\u2022 Tasks", "Hours", "App Usage", "Activity"}},
        {"Hours", reportView::hours, false, {"Tasks", "\u2022 Hours", "App Usage", "Activity"}},
        {"App Usage", reportView::appUsage, false, {"Tasks", "Hours", "\u2022 App Usage", "Activity"}},
        {"Activity", reportView::activity, false, {"Tasks", "Hours", "App Usage", "\u2022 Activity"}},
    };
    for (const auto& c : cases) {
        // Sets the choice without drawing anything, so the calls logged below come from renderView
        // alone.
        partAccess::choose(w, reportChoice{c.view, period::day, 0});
        os.log.clear();
        w.renderView(clock.now());
        std::vector<std::string> expected;
        for (const int id : w.windows().taskControls()) {
            // 5 is the Windows code for showing a window and 0 the one for hiding it.
            expected.push_back("showWindow #" + std::to_string(id) + (c.tasks ? " 5" : " 0"));
        }
        for (const int id : w.windows().reportControls()) {
            expected.push_back("showWindow #" + std::to_string(id) + (c.tasks ? " 0" : " 5"));
        }
        EXPECT_EQ(os.calls("showWindow"), expected) << c.label << ": the other group is hidden first";
        // Relies on the four view buttons having consecutive IDs in the order of the table,
        // starting at tasksView.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shown(ids::tasksView + i), c.buttons[i]) << c.label;
        }
        // The size is tested first because front() on an empty vector is undefined. Filling the
        // list starts by asking for the current selection, which has to happen before the rows are
        // cleared, so that request marks a fill.
        EXPECT_EQ(os.calls("sendMessage").size() > 0 &&
                      os.calls("sendMessage").front() == "sendMessage #3 " + std::to_string(win::lbGetCurSel) + " 0 0",
                  c.tasks)
            << c.label << ": the task list is filled only in the Tasks view";
        EXPECT_EQ(!os.calls("enableWindow").empty(), !c.tasks) << c.label << ": a report enables Next";
    }
}

// Review is weekly: one hour on Monday plus 30 minutes today gives 01:30:00. Inbox is daily:
// Monday's two hours and the idle span drop out, which leaves 08:00:00 to 09:00:05, or 01:00:05.
// Archive has no spans and still gets a row.
TEST_F(render, taskRowsShowEachTasksTotalForItsDayOrWeek) {
    // Tuesday of the test week. Monday 10:00-11:00 counts for the weekly task only through its week.
    ASSERT_TRUE(w.tracking().ledger().addTask("Review", true).ok());
    ASSERT_TRUE(w.tracking().ledger().addTask("Inbox", false).ok());
    ASSERT_TRUE(w.tracking().ledger().addTask("Archive", false).ok());
    const instant monday = at("10:00:00") - hours(24);
    w.tracking().ledger().History.push_back(spanOf(kind::active, 1, "Review", monday, monday + hours(1)));
    w.tracking().ledger().History.push_back(spanOf(kind::active, 1, "Review", at("07:00:00"), at("07:30:00")));
    w.tracking().ledger().History.push_back(spanOf(kind::active, 2, "Inbox", monday, monday + hours(2)));
    w.tracking().ledger().History.push_back(spanOf(kind::active, 2, "Inbox", at("08:00:00"), at("09:00:05")));
    w.tracking().ledger().History.push_back(spanOf(kind::idle, 2, "Inbox", at("09:00:05"), at("09:30:00")));
    clock.set("12:00:00");
    w.renderTasks();
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), (std::vector<std::string>{"Review   /   Weekly   /   01:30:00",
                                                                      "Inbox   /   Daily   /   01:00:05",
                                                                      "Archive   /   Daily   /   00:00:00"}));
}

TEST_F(render, withoutTasksTheListShowsOnlyTheHint) {
    w.renderTasks();
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)),
              std::vector<std::string>{"No recurring tasks. Add one below or start General tracking."});
    // The hint is a row like any other to the list box, but it stands for no task, so it must not
    // be selected.
    EXPECT_EQ(os.at(ctl(ids::taskList)).selection, -1);
    EXPECT_TRUE(os.calls("sendMessage").size() == 2) << "LB_GETCURSEL and LB_RESETCONTENT, no LB_SETCURSEL";
}

// A selection that no longer fits falls back to the first row: row 2 of three tasks is gone when
// two are left, so 0 is selected. Having nothing selected (-1) also leads to row 0, which means a
// filled list always has a selection.
TEST_F(render, theSelectionIsKeptWhileItsRowStillExists) {
    const struct {
        const char* label;
        int tasksBefore;
        std::intptr_t selectedBefore;
        int tasksAfter;
        std::intptr_t selectedAfter;
    } cases[] = {
        {"row 2 selected, the list shrinks to two tasks", 3, 2, 2, 0},
        {"row 1 selected, a task is added", 2, 1, 3, 1},
        {"nothing selected", 3, -1, 3, 0},
        {"the last row stays selected", 3, 2, 3, 2},
        {"the hint row was the only one", 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        w.tracking().ledger() = ledger{};
        for (int i = 0; i < c.tasksBefore; ++i) {
            ASSERT_TRUE(w.tracking().ledger().addTask("Task " + std::to_string(i), false).ok());
        }
        w.renderTasks();
        // Set after the first fill, since filling chooses a selection itself and would overwrite
        // the one the case wants.
        os.at(ctl(ids::taskList)).selection = c.selectedBefore;
        w.tracking().ledger() = ledger{};
        for (int i = 0; i < c.tasksAfter; ++i) {
            ASSERT_TRUE(w.tracking().ledger().addTask("Task " + std::to_string(i), false).ok());
        }
        w.renderTasks();
        EXPECT_EQ(os.at(ctl(ids::taskList)).selection, c.selectedAfter) << c.label;
    }
}

TEST_F(render, rowsKeepInsertionOrderAndTheRunningTasksTotalMovesEverySecond) {
    // Sorting without regard to case would put alpha first, so this order shows that rows follow
    // the order in which tasks were added.
    ASSERT_TRUE(w.tracking().ledger().addTask("Zeta", false).ok());
    ASSERT_TRUE(w.tracking().ledger().addTask("alpha", false).ok());
    partAccess::choose(w, reportChoice{taskList, period::day, 0});
    begin(w, task{1, "Zeta", false});
    tickAfter(seconds(1));
    tickAfter(seconds(1));
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList))[0], "Zeta   /   Daily   /   00:00:02") << "the running task's row ticks";
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList))[1], "alpha   /   Daily   /   00:00:00");
    // Leaving the Tasks view and coming back fills the whole list again; the row updated tick by
    // tick must agree with that fresh calculation.
    w.command(ids::hoursView, clock.now());
    w.command(ids::tasksView, clock.now());
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList))[0], "Zeta   /   Daily   /   00:00:02") << "the same as a full refill";
}

TEST_F(render, aTickRewritesOnlyTheRunningTasksRowAndKeepsTheSelection) {
    // 09:00 Inbox runs; Review (weekly) already has 30 minutes today.
    //   samples  09:00:00 ... 09:00:03
    //   rows     Review 00:30:00 (untouched)   Inbox 00:00:00 -> 00:00:03   Archive (untouched)
    ASSERT_TRUE(w.tracking().ledger().addTask("Review", true).ok());
    ASSERT_TRUE(w.tracking().ledger().addTask("Inbox", false).ok());
    ASSERT_TRUE(w.tracking().ledger().addTask("Archive", false).ok());
    w.tracking().ledger().History.push_back(spanOf(kind::active, 1, "Review", at("07:00:00"), at("07:30:00")));
    partAccess::choose(w, reportChoice{taskList, period::day, 0});
    begin(w, task{2, "Inbox", false});
    // Windows list boxes have no message that changes a row's text in place, so rewriting a row
    // can cost the selection, above all when that row is the selected one. The cases also select a
    // row below and a row above it.
    const struct {
        const char* label;
        std::intptr_t selected;
    } cases[] = {{"the running row selected", 1}, {"another row selected", 2}, {"a row above selected", 0}};
    // The session runs on through all the cases, so the expected total grows from one to three
    // seconds. The text built from it holds for a single digit only.
    int ticks = 0;
    for (const auto& c : cases) {
        os.at(ctl(ids::taskList)).selection = c.selected;
        os.log.clear();
        tickAfter(seconds(1));
        ++ticks;
        EXPECT_EQ(os.rowsOf(ctl(ids::taskList)),
                  (std::vector<std::string>{"Review   /   Weekly   /   00:30:00",
                                            "Inbox   /   Daily   /   00:00:0" + std::to_string(ticks),
                                            "Archive   /   Daily   /   00:00:00"}))
            << c.label;
        EXPECT_EQ(os.at(ctl(ids::taskList)).selection, c.selected) << c.label;
        const std::string refill = "sendMessage #3 " + std::to_string(win::lbResetContent) + " 0 0";
        EXPECT_EQ(std::count(os.log.begin(), os.log.end(), refill), 0) << c.label << ": no refill";
        EXPECT_EQ(os.calls("sendTextMessage").size(), 1u) << c.label << ": one row written";
    }

    // Cleared before the pause command, so a row written by the command itself would be caught as
    // well as one written by the tick after it.
    os.log.clear();
    w.command(ids::pause, clock.now());
    tickAfter(seconds(1));
    EXPECT_TRUE(os.calls("sendTextMessage").empty()) << "paused, the total stands still and no row is written";

    w.command(ids::hoursView, clock.now());
    os.log.clear();
    // The same command now resumes the session, so the total moves again. That no row is written
    // is therefore due to the view and not to a standing total.
    w.command(ids::pause, clock.now());
    tickAfter(seconds(1));
    EXPECT_TRUE(os.calls("sendTextMessage").empty()) << "in a report view the hidden list is left alone";
}

}  // namespace
}  // namespace lumbrel::testing
