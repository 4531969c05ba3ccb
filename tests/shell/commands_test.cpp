/*
 * Presses the window's buttons through a simulated system and checks what each command does to the
 * ledger, the saved files, the shown texts and the message boxes. A typical test fills the ledger,
 * sets the list's selection or types a name, clicks, and compares. A click reaches its command by
 * control id through the command table, which has tests of its own at the end. The simulated
 * system keeps a log of calls and a list of boxes that grow until cleared, so tests that judge a
 * single click empty them first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ledger/text/unicode.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

class commands : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }

    // Sets the row in the simulated list without telling the window, which therefore has to read
    // the selection when a command needs it. Row -1 means none.
    void select(std::intptr_t row) { os.at(ctl(ids::taskList)).selection = row; }
    // Goes straight to the ledger instead of through the Add button, so no save is made and the
    // saves() of a test starts at zero. The list is then drawn once, because rows and selection
    // refer to what is shown.
    void addTasks(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            ASSERT_TRUE(w.tracking().ledger().addTask(name, false).ok());
        }
        w.renderTasks();
    }
    // A running count for the whole test; where earlier steps may have saved, compare it with a
    // count taken before the click.
    std::size_t saves() const { return files.created.size(); }
    // Takes any enableWindow call in the log as the sign of a drawn timer. Without os.log.clear()
    // before the click, an earlier drawing counts as well.
    bool renderedTimer() const { return !os.calls("enableWindow").empty(); }
    void typeName(std::u16string_view name) { os.type(ctl(ids::taskName), name); }
    // In ledger order, which is also the order of the list's rows.
    std::vector<std::string> taskNames() const {
        std::vector<std::string> names;
        for (const task& t : w.tracking().ledger().Tasks) {
            names.push_back(t.Name);
        }
        return names;
    }
};

// One button with three meanings, chosen by the current span: none starts general tracking, an
// active one is paused, a paused one is resumed. Its label names what the next press will do.
TEST_F(commands, theMiniTimersFirstButtonStartsPausesAndResumes) {
    click(ids::miniStart);
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskID, 0) << "general tracking";
    EXPECT_EQ(shown(ids::miniStart), "Pause");
    clock.advance(seconds(1));
    click(ids::miniStart);
    EXPECT_EQ(w.tracking().ledger().Current->Kind, kind::paused);
    EXPECT_EQ(shown(ids::miniStart), "Resume");
    clock.advance(seconds(1));
    click(ids::miniStart);
    EXPECT_EQ(w.tracking().ledger().Current->Kind, kind::active);
}

// Only active time is counted. Two seconds of work, two of pause and two more of work give
// 00:00:04 at the first Stop; the second session adds two for 00:00:06. The session's clock
// returns to zero at each Stop, while the day's goes on.
TEST_F(commands, sessionButtons) {
    click(ids::startGeneral);
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "");
    EXPECT_EQ(shown(ids::status), "Worked today  00:00:00       Session  00:00:00       Active / General tracking");
    clock.advance(seconds(2));
    click(ids::pause);
    EXPECT_EQ(w.tracking().ledger().Current->Kind, kind::paused);
    clock.advance(seconds(2));
    click(ids::pause);
    EXPECT_EQ(w.tracking().ledger().Current->Kind, kind::active);
    // Two more seconds of work before each Stop.
    const std::pair<int, const char*> stops[] = {{ids::stop, "00:00:04"}, {ids::miniStop, "00:00:06"}};
    for (const auto& [stopButton, worked] : stops) {
        // In the first round general tracking is already running and the press leaves its time
        // alone; in the second it begins a new session.
        click(ids::startGeneral);
        clock.advance(seconds(2));
        click(stopButton);
        EXPECT_FALSE(w.tracking().ledger().Current) << stopButton;
        EXPECT_EQ(shown(ids::status), std::string("Worked today  ") + worked + "       Session  00:00:00       Ready")
            << stopButton;
        // An idle second between the sessions, which must not show up in the next total.
        clock.advance(seconds(1));
    }
}

TEST_F(commands, openButtonsOpenTheMainWindow) {
    for (const int id : {ids::miniOpen, ids::openMain}) {
        // Hidden before each press, so that being visible afterwards is the button's doing.
        os.showWindow(w.windows().hwnd(), win::swHide);
        click(id);
        EXPECT_TRUE(os.at(w.windows().hwnd()).visible) << id;
    }
}

TEST_F(commands, viewButtonsKeepTheChosenPeriod) {
    // A period other than the default and an offset other than zero, so that a view button which
    // reset either of them would be caught.
    partAccess::choose(w, reportChoice{taskList, period::week, -2});
    click(ids::activityView);
    EXPECT_EQ(w.report().view, reportView::activity);
    EXPECT_EQ(shown(ids::activityView), "\u2022 Activity");
    click(ids::tasksView);
    EXPECT_EQ(w.report().view, taskList);
    EXPECT_EQ(w.report().periodKind, period::week);
    EXPECT_EQ(w.report().offset, -2);
}

// A selected row is not enough. An empty list still shows a hint in row 0, which can be selected
// but stands for no task, so the row has to be checked against the tasks too.
TEST_F(commands, startTaskNeedsASelectedTask) {
    const struct {
        const char* label;
        std::vector<const char*> tasks;
        std::intptr_t row;
    } cases[] = {
        {"no row selected", {"Inbox"}, -1},
        {"only the hint row of an empty list", {}, 0},
    };
    for (const auto& c : cases) {
        // Drops the tasks of the case before; the second case needs a list with nothing but the
        // hint.
        w.tracking().ledger() = ledger{};
        for (const char* name : c.tasks) {
            ASSERT_TRUE(w.tracking().ledger().addTask(name, false).ok());
        }
        w.renderTasks();
        select(c.row);
        os.boxes.clear();
        os.log.clear();
        click(ids::startTask);
        ASSERT_EQ(os.boxes.size(), 1u) << c.label;
        EXPECT_EQ(os.boxes[0].text, "Select a recurring task first.");
        EXPECT_EQ(os.boxes[0].flags, win::mbIconInformation);
        EXPECT_EQ(os.boxes[0].owner, w.windows().hwnd());
        EXPECT_FALSE(w.tracking().ledger().Current) << c.label;
        // The timer is drawn even when the command was refused.
        EXPECT_TRUE(renderedTimer()) << c.label;
    }
}

// Row 1 is the second task added, and ids count from 1, so the running task has id 2.
TEST_F(commands, startTaskBeginsTheSelectedTask) {
    addTasks({"Inbox", "Write report"});
    select(1);
    click(ids::startTask);
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskID, 2);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "Write report");
    EXPECT_TRUE(os.boxes.empty());
}

// No row is selected between the two clicks: adding has to move the selection from row 0 to the
// new row 1, or Start Task would start Inbox.
TEST_F(commands, addTaskSelectsTheNewTaskSoThatStartTaskStartsIt) {
    addTasks({"Inbox"});
    select(0);
    typeName(u"Write report");
    click(ids::addTask);
    EXPECT_EQ(os.at(ctl(ids::taskList)).selection, 1);
    click(ids::startTask);
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "Write report");
}

TEST_F(commands, startTaskWhileRunningSwitchesToTheSelectedTaskAndTheSessionGoesOn) {
    addTasks({"Inbox", "Write report"});
    // t0 Start Task Inbox    t0+5s Start Task Write report    t0+8s Start Task Write report again
    // [Active Inbox---------)[Active Write report ......................................
    // session from t0 ---------------------------------------------------------------->
    const instant t0 = clock.now();
    select(0);
    click(ids::startTask);
    clock.advance(seconds(5));
    select(1);
    click(ids::startTask);
    // A reference to the live ledger, so the checks after the later click see its new state.
    const ledger& l = w.tracking().ledger();
    ASSERT_EQ(l.History.size(), 1u);
    EXPECT_EQ(l.History[0].TaskName, "Inbox");
    EXPECT_EQ(l.History[0].End - l.History[0].Start, seconds(5));
    ASSERT_TRUE(l.Current);
    EXPECT_EQ(l.Current->TaskName, "Write report");
    // The new span starts exactly where the old one ended, so a switch neither loses time nor
    // counts it twice.
    EXPECT_EQ(l.Current->Start, l.History[0].End);
    EXPECT_EQ(l.SessionStart, t0) << "no Stop: the session goes on";
    // Pressing Start Task for the task already running must not split its span or write the file,
    // which the equal count shows.
    const std::size_t savesBefore = saves();
    clock.advance(seconds(3));
    click(ids::startTask);
    EXPECT_EQ(l.History.size(), 1u) << "Start Task on the running task does nothing";
    EXPECT_EQ(l.Current->TaskName, "Write report");
    EXPECT_EQ(l.Current->Start, l.History[0].End);
    EXPECT_EQ(saves(), savesBefore);
}

// The session's time counts every task the session ran; each task's row keeps its own time.
TEST_F(commands, theSessionsTimeGoesOnAcrossSwitches) {
    // The tray icon has to exist before its tip can be checked.
    w.installTray();
    addTasks({"Inbox", "Write report"});
    // t0       +10 s           +22 s    +32 s
    // [Inbox----)[Write report--)[Inbox--)
    const auto workFor = [&](int s) {
        // One tick a second, as in a running window, so that the shown times are redrawn along the
        // way.
        for (int i = 0; i < s; ++i) {
            tickAfter(seconds(1));
        }
    };
    select(0);
    click(ids::startTask);
    workFor(10);
    select(1);
    click(ids::startTask);
    workFor(12);
    select(0);
    click(ids::startTask);
    workFor(10);
    // 10 + 12 + 10 = 32 seconds for the session, while the rows below split it into 10 + 10 = 20
    // for Inbox and 12 for Write report.
    EXPECT_EQ(shown(ids::status), "Worked today  00:00:32       Session  00:00:32       Active / Inbox");
    EXPECT_EQ(shown(ids::miniSession), "00:00:32");
    ASSERT_FALSE(os.tray.empty());
    // The tip writes the hours without a leading zero, unlike the status line.
    EXPECT_EQ(os.tray.back().icon.Tip, u"Active \u00B7 Inbox \u00B7 0:00:32");
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)),
              (std::vector<std::string>{"Inbox   /   Daily   /   00:00:20", "Write report   /   Daily   /   00:00:12"}));
}

// Wherever a task was started or switched to, the list's highlight follows it.
TEST_F(commands, theTaskListHighlightsTheRunningTaskAfterAnyStartOrSwitch) {
    w.installTray();
    addTasks({"Inbox", "Write report", "Email"});
    const auto highlighted = [&] { return os.at(ctl(ids::taskList)).selection; };
    // The tray menu's entry of the task named so.
    const auto fromTray = [&](std::string_view name) {
        // Asks for the same ranking and count as the tray menu, since a menu id is the first tray
        // id plus the task's place in that ranking, not in the task list.
        const std::vector<task> offered = mostUsedTasks(w.tracking().ledger(), clock.now(), ids::trayTaskCount);
        const auto place = std::find_if(offered.begin(), offered.end(), [&](const task& t) { return t.Name == name; });
        ASSERT_NE(place, offered.end()) << name;
        // The answer has to be set before the menu opens, because the simulated menu returns it at
        // once.
        os.menuChoice = ids::trayTaskFirst + static_cast<int>(place - offered.begin());
        w.trayMenu();
    };
    fromTray("Email");
    ASSERT_EQ(w.tracking().ledger().Current->TaskName, "Email");
    EXPECT_EQ(highlighted(), 2) << "started from the tray";
    // Moves the highlight away from the running task, so that row 1 afterwards can only come from
    // the switch.
    select(0);
    tickAfter(seconds(1));
    fromTray("Write report");
    ASSERT_EQ(w.tracking().ledger().Current->TaskName, "Write report");
    EXPECT_EQ(highlighted(), 1) << "switched from the tray";
    click(ids::stop);
    // General tracking has no row of its own, so the row selected here has to stay.
    select(2);
    click(ids::startGeneral);
    EXPECT_EQ(highlighted(), 2) << "General tracking leaves the highlight where it was";
}

// Two separate paths. The first part only asks which button Enter would press and starts nothing;
// the start checked at the end comes from the double-click message, which carries the notification
// code in the high word and the control's id in the low word.
TEST_F(commands, enterOnATaskOrADoubleClickStartsIt) {
    addTasks({"Inbox", "Write report"});
    select(1);
    // Enter in the list presses the button the window names when asked (DM_GETDEFID).
    os.focused = ctl(ids::taskList);
    // The answer packs two values: the flag that a default button exists in the high 16 bits, and
    // the button's id in the low 16.
    const auto answer = static_cast<std::uintptr_t>(w.windowProc(mainWindow(), win::dmGetDefId, 0, 0));
    EXPECT_EQ(answer >> 16, win::dcHasDefId);
    EXPECT_EQ(static_cast<int>(answer & 0xFFFF), ids::startTask);
    // A double-click: LBN_DBLCLK from the list (which has LBS_NOTIFY to send it).
    w.windowProc(mainWindow(), wmCommand, static_cast<wparam>(ids::taskList) | (static_cast<wparam>(win::lbnDblClk) << 16),
                 static_cast<lparam>(ctl(ids::taskList).word()));
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "Write report");
}

// A button that the keyboard pressed and that its own command disables would leave the focus on
// no window (Windows takes it from a disabled control), and the next keys would reach nothing.
struct pressThatDisables {
    const char* label;
    std::vector<int> before;  // pressed first, with the focus elsewhere
    // Has to be enabled once the presses in before are done, and disabled by its own command.
    int pressed;
    // The button expected to hold the focus afterwards; it has to be enabled itself, or the
    // keyboard would be lost again.
    int focusAfter;
};

// Inherits the window and the helpers from commands and adds only the parameter.
class disablingPress : public commands, public ::testing::WithParamInterface<pressThatDisables> {};

TEST_P(disablingPress, handsTheFocusToTheButtonThatTakesOver) {
    const pressThatDisables& c = GetParam();
    for (const int id : c.before) {
        click(id);
    }
    os.focused = ctl(c.pressed);
    click(c.pressed);
    // Without this the test could pass for a button that stayed enabled and simply kept its focus.
    ASSERT_FALSE(enabled(c.pressed));
    EXPECT_EQ(os.focused, ctl(c.focusAfter)) << os.nameOf(os.focused);
    EXPECT_TRUE(enabled(c.focusAfter));
}

// In the last case Previous first moves the hours view to offset -1. Next then brings it back to
// 0, where no later period exists, so Next disables itself and Previous takes the focus.
INSTANTIATE_TEST_SUITE_P(
    buttons, disablingPress,
    ::testing::Values(pressThatDisables{"StartGeneral", {}, ids::startGeneral, ids::pause},
                      pressThatDisables{"Stop", {ids::startGeneral}, ids::stop, ids::startGeneral},
                      pressThatDisables{"MiniTimersStop", {ids::miniStart}, ids::miniStop, ids::miniStart},
                      pressThatDisables{"NextBackAtTheCurrentPeriod", {ids::hoursView, ids::previous}, ids::next,
                                        ids::previous}),
    [](const ::testing::TestParamInfo<pressThatDisables>& param) { return std::string(param.param.label); });

// Trimming covers the no-break space as well as plain spaces. The field is read once into a buffer
// of 256 units, and the single save follows the adding.
TEST_F(commands, addTaskTrimsSavesAndEmptiesTheField) {
    typeName(u"  Inbox \u00A0");
    click(ids::addTask);
    EXPECT_EQ(taskNames(), std::vector<std::string>{"Inbox"});
    EXPECT_EQ(shown(ids::taskName), "");
    EXPECT_EQ(os.calls("windowText"), std::vector<std::string>{"windowText #4 256"});
    EXPECT_EQ(os.calls("setWindowText").front(), "setWindowText #4 ")
        << "set directly: the remembered text of the field is still the empty initial one";
    EXPECT_EQ(saves(), 1u);
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), std::vector<std::string>{"Inbox   /   Daily   /   00:00:00"});
    EXPECT_TRUE(renderedTimer());
}

// The check box can report three states, and only 1 means weekly. A test for anything but zero
// would turn the indeterminate state 2 into a weekly task.
TEST_F(commands, addTaskReadsTheWeeklyBoxAndLeavesIt) {
    const struct {
        const char* label;
        std::intptr_t check;
        bool weekly;
    } cases[] = {
        {"checked", 1, true},
        {"unchecked", 0, false},
        {"indeterminate is not checked", 2, false},
    };
    for (const auto& c : cases) {
        os.at(ctl(ids::weekly)).check = c.check;
        // The label doubles as the task's name, so the three cases do not collide as duplicates.
        typeName(utf8ToUtf16(c.label));
        click(ids::addTask);
        ASSERT_FALSE(w.tracking().ledger().Tasks.empty()) << c.label;
        EXPECT_EQ(w.tracking().ledger().Tasks.back().Weekly, c.weekly) << c.label;
        EXPECT_EQ(os.at(ctl(ids::weekly)).check, c.check) << c.label;
    }
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList))[0], "checked   /   Weekly   /   00:00:00");
}

// A refusal leaves all as it was, so the user can correct the typed text: nothing is saved, drawn
// or added. The name is trimmed first and then compared without regard to case, which makes both
// INBOX and a spaced Inbox duplicates. With 255 leading spaces the 256-unit buffer is full before
// the name begins, so only spaces are read and the name counts as empty.
TEST_F(commands, aRefusedNameKeepsTheFieldAndRendersNothing) {
    addTasks({"Inbox"});
    const struct {
        const char* label;
        std::u16string typed;
        std::string warning;
    } cases[] = {
        {"empty", u"", "Enter a task name with 1 to 80 characters."},
        {"only spaces", u"    ", "Enter a task name with 1 to 80 characters."},
        {"81 characters", std::u16string(81, u'x'), "Enter a task name with 1 to 80 characters."},
        {"the same name in other letters", u"INBOX", "A task with that name already exists."},
        {"the same name with spaces around it", u" Inbox ", "A task with that name already exists."},
        {"255 spaces and a name: the buffer ends before the name", std::u16string(255, u' ') + u"Late",
         "Enter a task name with 1 to 80 characters."},
    };
    for (const auto& c : cases) {
        typeName(c.typed);
        // Boxes and log are emptied for each case, since exactly one box and no drawing at all are
        // expected from the click.
        os.boxes.clear();
        os.log.clear();
        click(ids::addTask);
        ASSERT_EQ(os.boxes.size(), 1u) << c.label;
        EXPECT_EQ(os.boxes[0].text, c.warning) << c.label;
        EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning) << c.label;
        EXPECT_EQ(os.at(ctl(ids::taskName)).text, c.typed) << c.label;
        EXPECT_EQ(taskNames(), std::vector<std::string>{"Inbox"}) << c.label;
        EXPECT_EQ(saves(), 0u) << c.label;
        EXPECT_FALSE(renderedTimer()) << c.label;
        EXPECT_TRUE(os.calls("setWindowText").empty()) << c.label;
    }
}

TEST_F(commands, addTaskWhenNoIdIsLeftIsRefusedWithAWarning) {
    // The largest value of the type has no successor. The add is refused at this point instead of
    // counting past the end.
    w.tracking().ledger().NextTaskID = std::numeric_limits<std::int64_t>::max();
    typeName(u"Later");
    os.log.clear();
    click(ids::addTask);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "No task can be added: this history has used every task ID.");
    EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning);
    EXPECT_EQ(os.at(ctl(ids::taskName)).text, u"Later");
    EXPECT_TRUE(w.tracking().ledger().Tasks.empty());
    EXPECT_EQ(saves(), 0u);
}

// No question and no warning: with no row selected there is nothing to delete, and the task stays.
TEST_F(commands, deleteWithoutASelectionDoesNothing) {
    addTasks({"Inbox"});
    select(-1);
    click(ids::deleteTask);
    EXPECT_TRUE(os.boxes.empty());
    EXPECT_EQ(taskNames(), std::vector<std::string>{"Inbox"});
    EXPECT_TRUE(renderedTimer());
}

TEST_F(commands, deleteAsksAndActsOnlyOnYes) {
    addTasks({"Inbox", "Write report"});
    select(1);
    // The answer is laid ready before the click, because the box returns within it.
    os.boxAnswers = {win::idNo};
    click(ids::deleteTask);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "Delete \u201CWrite report\u201D? Its tracked time will remain in your reports.");
    EXPECT_EQ(os.boxes[0].flags, win::mbYesNoWarning);
    EXPECT_EQ(taskNames(), (std::vector<std::string>{"Inbox", "Write report"})) << "No keeps it";
    EXPECT_EQ(saves(), 0u);

    // The refused question left row 1 selected, so the same click asks about the same task again.
    // This time it is removed and the file is written once.
    os.boxAnswers = {win::idYes};
    click(ids::deleteTask);
    EXPECT_EQ(taskNames(), std::vector<std::string>{"Inbox"});
    EXPECT_EQ(saves(), 1u);
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), std::vector<std::string>{"Inbox   /   Daily   /   00:00:00"});
}

// The running span still refers to the task, so the deletion is refused with a plain warning and
// no question. After Stop the usual question comes.
TEST_F(commands, theTrackedTaskCannotBeDeletedUntilStopped) {
    addTasks({"Inbox"});
    select(0);
    click(ids::startTask);
    clock.advance(seconds(3));
    tick();
    click(ids::deleteTask);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "Stop this task before deleting it.");
    EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning);
    EXPECT_EQ(taskNames(), std::vector<std::string>{"Inbox"});

    click(ids::stop);
    select(0);
    os.boxAnswers = {win::idYes};
    click(ids::deleteTask);
    EXPECT_EQ(os.boxes.back().flags, win::mbYesNoWarning) << "asks now";
    EXPECT_TRUE(taskNames().empty());
    // A finished span carries the task's name itself, so reports can still show it once the task
    // is gone.
    ASSERT_EQ(w.tracking().ledger().History.size(), 1u) << "its spans stay";
    EXPECT_EQ(w.tracking().ledger().History[0].TaskName, "Inbox");
}

// Offsets count back from the current period at 0 and do not go above it. The first case runs -1,
// -2, -3, -2; in the last, the second Next finds 0 and stays there.
TEST_F(commands, previousAndNextMoveThePeriod) {
    const struct {
        const char* label;
        std::vector<int> clicks;
        std::int64_t offset;
        bool nextEnabled;
    } cases[] = {
        {"Previous three times, then Next", {ids::previous, ids::previous, ids::previous, ids::next}, -2, true},
        {"Next at the current period", {ids::next}, 0, false},
        {"back and forth", {ids::previous, ids::next, ids::next}, 0, false},
    };
    for (const auto& c : cases) {
        // Each case starts at the current period, and the drawing brings the state of Next in line
        // with it before the first click.
        partAccess::choose(w, reportChoice{w.report().view, w.report().periodKind, 0});
        w.renderReport(clock.now());
        for (const int id : c.clicks) {
            click(id);
        }
        EXPECT_EQ(w.report().offset, c.offset) << c.label;
        EXPECT_EQ(enabled(ids::next), c.nextEnabled) << c.label;
    }
}

// At offset 0 there is no later period, so the click has nothing to compute. The sign looked for
// is an enableWindow call naming #111, which must be absent.
TEST_F(commands, nextAtTheCurrentPeriodRecomputesNothing) {
    click(ids::next);
    for (const std::string& call : os.calls("enableWindow")) {
        EXPECT_EQ(call.find("#111"), std::string::npos);
    }
}

TEST_F(commands, choosingAPeriodResetsTheOffset) {
    click(ids::previous);
    click(ids::previous);
    // Row 2 is the month. The selection is set first, because the message tells only that it
    // changed and the window reads the row itself.
    os.at(ctl(ids::periodList)).selection = 2;
    w.windowProc(w.windows().hwnd(), wmCommand, (win::cbnSelChange << 16) | ids::periodList, 0);
    EXPECT_EQ(w.report().periodKind, period::month);
    EXPECT_EQ(w.report().offset, 0);
    EXPECT_FALSE(enabled(ids::next));

    // Makes the offset -1, so that a reset to 0 by the next message would be noticed.
    click(ids::previous);
    os.at(ctl(ids::periodList)).selection = -1;
    click(ids::periodList);
    EXPECT_EQ(w.report().periodKind, period::month) << "CB_ERR changes nothing";
    EXPECT_EQ(w.report().offset, -1);
}

TEST_F(commands, theMakerPageOpensOrIsNamed) {
    partAccess::config(w).makerPage = "https://mirt.example/ask";
    click(ids::makerPage);
    EXPECT_EQ(os.calls("shellExecuteOpen"), std::vector<std::string>{"shellExecuteOpen https://mirt.example/ask"});
    EXPECT_TRUE(os.boxes.empty());

    // ShellExecute reports success with values above 32, so 32 is the highest value that still
    // means failure. The page is then named in a box, so the user can open it by hand.
    os.shellResult = 32;
    click(ids::makerPage);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "Visit https://mirt.example/ask");
    EXPECT_EQ(os.boxes[0].flags, win::mbIconInformation);
}

// Collapse only hides the window, and the program goes on; Quit destroys it.
TEST_F(commands, collapseAndQuit) {
    click(ids::collapse);
    EXPECT_FALSE(os.at(w.windows().hwnd()).visible);
    click(ids::quit);
    EXPECT_TRUE(os.at(w.windows().hwnd()).destroyed);
}

// Each command id has one row, and only the push buttons are pressed by Enter: the tray menu's
// Open, the Weekly check box and the period list are none.
TEST(commandTable, everyCommandIdHasOneRow) {
    // Exactly one row for each id in the group, together with equal sizes below, rules out a
    // missing row, a doubled one and a row for an id outside the group.
    for (const int id : ids::commands) {
        int rows = 0;
        for (const command& c : commandTable()) {
            rows += c.id == id ? 1 : 0;
        }
        EXPECT_EQ(rows, 1) << "id " << id;
        ASSERT_NE(commandOf(id), nullptr) << "id " << id;
        EXPECT_EQ(commandOf(id)->pushButton, id != ids::openMain && id != ids::weekly && id != ids::periodList)
            << "id " << id;
    }
    EXPECT_EQ(commandTable().size(), ids::commands.size()) << "a row whose id is not in the command group";
    // View buttons are listed in a table of their own, so a button added there without a command
    // would otherwise go unnoticed.
    for (const viewButton& button : viewButtons) {
        EXPECT_NE(commandOf(button.id), nullptr) << "the button of " << button.label;
    }
    // Controls that only show text must give null rather than some neighbouring row.
    EXPECT_EQ(commandOf(ids::title), nullptr);
    EXPECT_EQ(commandOf(ids::miniSession), nullptr);
}

// An id without a row is a fault of the program: a debug build stops on it rather than letting
// a button do nothing.
TEST_F(commands, anIdWithoutARowIsAFault) {
    // Controls that give no command (the name field, the report text, the mini timer's clock), a
    // next id no row was written for, and numbers no control has.
    for (const int id : {ids::taskName, ids::reportText, ids::miniSession, ids::openPage + 1, 999, 0}) {
        // A debug build has to stop with a message that contains these words. A build without
        // debug checks just runs the click, and no death is expected there.
        EXPECT_DEBUG_DEATH(click(id), "command table") << id;
    }
}

// Enter and Escape in a window without a default button come from the dialog manager as IDOK and
// IDCANCEL: no command, and nothing changes.
TEST_F(commands, theDialogManagersOkAndCancelAreNoCommands) {
    for (const int id : {win::idOk, win::idCancel}) {
        // Emptied before each id, so an empty log afterwards proves that the window made no logged
        // system call for it.
        os.log.clear();
        const std::size_t savesBefore = saves();
        click(id);
        EXPECT_TRUE(os.log.empty()) << "id " << id;
        EXPECT_EQ(saves(), savesBefore) << id;
        EXPECT_FALSE(w.tracking().ledger().Current) << id;
    }
}

}  // namespace
}  // namespace lumbrel::testing
