// Recurring tasks: adding, refusing, starting and deleting them.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/keyboard.h"
#include "tests/e2e/driver/poll.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

// Types the name, sets the Weekly box and clicks Add Task.
void addTask(const tracker& app, std::string_view name, bool weekly) {
    // Returns right after the click without waiting for an outcome, so a caller can look for
    // either result: added() waits for a save, while the test of refused names waits for a box.
    // The click comes last because it submits what the two controls hold at that moment.
    setText(app.control(ids::taskName), name);
    setChecked(app.control(ids::weekly), weekly);
    app.click(ids::addTask);
}

// Adds the task and waits for the save that follows.
::testing::AssertionResult added(tracker& app, std::string_view name, bool weekly) {
    addTask(app, name, weekly);
    // Taking in this save also sets the baseline for callers that later expect changed() to be
    // false.
    if (!app.history().nextSave()) {
        return ::testing::AssertionFailure() << "adding \"" << name << "\" saved nothing";
    }
    return ::testing::AssertionSuccess();
}

// Starts "Inbox", added second, from its row: a session of a task, as the task tests want it.
::testing::AssertionResult startInbox(tracker& app) {
    // The status awaited below starts with "Active", and the tracker turns idle after five minutes
    // without input, so the input has to be recent before a session starts.
    if (::testing::AssertionResult fresh = inputIsFresh(); !fresh) {
        return fresh;
    }
    // The order matters to callers: "Write report" gets ID 1 and row 0, "Inbox" gets ID 2 and row
    // 1. Each save is awaited before the next name is typed.
    for (auto [name, weekly] : {std::pair{"Write report", true}, std::pair{"Inbox", false}}) {
        if (::testing::AssertionResult done = added(app, name, weekly); !done) {
            return done;
        }
    }
    if (!selectRow(app.control(ids::taskList), 1)) {
        return ::testing::AssertionFailure() << "row 1 could not be selected";
    }
    app.click(ids::startTask);
    if (!pollUntil([&] { return app.state() == "Active / Inbox"; })) {
        return ::testing::AssertionFailure() << "the status reads \"" << app.text(ids::status).value_or("") << "\"";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> rows(const tracker& app) {
    // A row reads name, Weekly or Daily, then tracked time. With no tasks the list still holds one
    // row, the hint, so the row count equals the task count only once a task exists.
    return listRows(app.control(ids::taskList));
}

TEST(Tasks, AddedTasksAreListedInOrderAndSaved) {
    tracker app(L"add");
    ASSERT_TRUE(app.start());

    addTask(app, "Write report", true);
    // Any ledger will do here: a fresh start writes no history file, so the first one to appear
    // comes from adding this task.
    std::optional<json> ledger = app.history().waitFor([](const json&) { return true; });
    ASSERT_TRUE(ledger);
    EXPECT_EQ((*ledger)["Tasks"], json::parse(R"([{"ID":1,"Name":"Write report","Weekly":true}])"));
    // The field holds the last ID given out, not the next free one: it reads 1 after task 1, and
    // the task added below gets 2.
    EXPECT_EQ((*ledger)["NextTaskID"], 1);
    EXPECT_EQ(rows(app), std::vector<std::string>{"Write report   /   Weekly   /   00:00:00"});
    EXPECT_EQ(app.waitForText(ids::taskName, ""), "");
    EXPECT_TRUE(isChecked(app.control(ids::weekly))) << "Add Task must leave the Weekly box as it was";

    // Surrounding white space is trimmed; rows keep the order of adding, not of the alphabet.
    addTask(app, "  Inbox  ", false);
    // The size check passes over the earlier save, which holds one task and would satisfy a looser
    // condition.
    ledger = app.history().waitFor([](const json& l) { return l["Tasks"].size() == 2; });
    ASSERT_TRUE(ledger);
    EXPECT_EQ((*ledger)["Tasks"][1], json::parse(R"({"ID":2,"Name":"Inbox","Weekly":false})"));
    EXPECT_EQ(rows(app), (std::vector<std::string>{"Write report   /   Weekly   /   00:00:00",
                                                    "Inbox   /   Daily   /   00:00:00"}));
}

TEST(Tasks, RefusedNamesChangeNothing) {
    tracker app(L"refused");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(added(app, "Write report", false));
    const std::vector<std::string> before = rows(app);
    const std::string lengthRule = "Enter a task name with 1 to 80 characters.";

    struct refusal {
        const char* label;
        std::string name;
        std::string message;
    };
    // The names test both ends of the 1 to 80 rule: four spaces trim to length 0, and 81 is one
    // past the limit. The last differs from the existing task only in letter case. All cases run
    // against one tracker, so each refusal must leave it fit for the next.
    const refusal cases[] = {
        {"empty", "", lengthRule},
        {"only spaces", "    ", lengthRule},
        {"81 characters", std::string(81, 'x'), lengthRule},
        {"same name in other letter case", "WRITE REPORT", "A task with that name already exists."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.label);
        addTask(app, c.name, false);
        EXPECT_TRUE(app.expectBox(c.message));
        // The text stays exactly as typed, untrimmed: the four spaces are still four spaces.
        EXPECT_EQ(app.text(ids::taskName), c.name) << "the field must keep its text";
        EXPECT_EQ(rows(app), before);
        EXPECT_FALSE(app.history().changed()) << "a refused task was saved";
    }
}

TEST(Tasks, StartTaskNeedsASelectedRow) {
    struct situation {
        const char* label;
        bool withTasks;
    };
    for (const situation& s : {situation{"only the hint row", false}, situation{"no row selected", true}}) {
        SCOPED_TRACE(s.label);
        tracker app(L"no-selection");
        ASSERT_TRUE(app.start());
        if (s.withTasks) {
            ASSERT_TRUE(added(app, "Inbox", false));
            // Adding a task selects its row, so the selection is cleared with -1; otherwise Start
            // Task would start "Inbox" and no box would appear.
            ASSERT_TRUE(selectRow(app.control(ids::taskList), -1));
        }
        app.click(ids::startTask);
        EXPECT_TRUE(app.expectBox("Select a recurring task first."));
        EXPECT_EQ(app.state(), "Ready");
        EXPECT_FALSE(app.history().changed());
    }
}

TEST(Tasks, StartTaskTracksTheSelectedTask) {
    tracker app(L"start-task");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(startInbox(app));
    // The saves made while adding the tasks have no open span, so this waits for one written after
    // the session began.
    const std::optional<json> ledger = app.history().waitFor([](const json& l) { return !openKind(l).empty(); });
    ASSERT_TRUE(ledger);
    EXPECT_EQ((*ledger)["Current"]["TaskID"], 2);
    EXPECT_EQ((*ledger)["Current"]["TaskName"], "Inbox");
}

// The mouse messages a list box gets for a click (or a double-click) on its row `row`.
void clickRow(HWND list, int row, bool twice) {
    // The click lands in the middle of the row: with a height of 16, row 1 gives y = 16 + 8 = 24.
    // This holds while the list is scrolled to its top.
    const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LPARAM at = MAKELPARAM(8, row * height + height / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    // Windows reports the second press of a double-click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN, followed by its own button-up. All messages are posted, so the function
    // returns before the list has handled them.
    if (twice) {
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
    }
}

TEST(Tasks, TheAddedTaskIsSelectedAndADoubleClickEnterOrStartTaskSwitchesAtOnce) {
    tracker app(L"one-click");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(inputIsFresh());
    const HWND list = app.control(ids::taskList);
    ASSERT_TRUE(added(app, "Write report", true));
    ASSERT_TRUE(added(app, "Inbox", false));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "the task just added is selected";

    // Start Task right after adding starts the new task.
    app.click(ids::startTask);
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Active / Inbox"; })) << app.state().value_or("");

    // A double-click on a row starts its task at once, the running one ending.
    clickRow(list, 0, true);
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Active / Write report"; })) << app.state().value_or("");

    // Enter on a row (the click gave the list the focus) starts its task.
    clickRow(list, 1, false);
    // The click was only posted, and row 0 is still selected from the double-click. Without this
    // wait, Enter could reach the list first and act on "Write report".
    ASSERT_TRUE(pollUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }));
    ASSERT_TRUE(pressKey(app.main(), VK_RETURN));
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Active / Inbox"; })) << app.state().value_or("");

    // Start Task on the running task changes nothing; on another it switches without a Stop.
    app.click(ids::startTask);
    EXPECT_EQ(app.state().value_or(""), "Active / Inbox");
    ASSERT_TRUE(selectRow(list, 0));
    app.click(ids::startTask);
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Active / Write report"; })) << app.state().value_or("");
    // Four starts, Inbox, Write report, Inbox, Write report, leave three closed spans and task 1
    // open. The count is needed because task 1 was also open after the second start, with fewer
    // spans closed.
    const std::optional<json> ledger = app.history().waitFor([](const json& l) {
        return !openKind(l).empty() && l["Current"]["TaskID"] == 1 && l["History"].size() >= 3;
    });
    ASSERT_TRUE(ledger) << "the switches closed one span each";
    EXPECT_EQ((*ledger)["History"].back()["TaskName"], "Inbox");
}

TEST(Tasks, DeleteAsksFirstAndRefusesTheRunningTask) {
    tracker app(L"delete");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(startInbox(app));
    // Lets the session count some time, so "Inbox" has a span to keep after it is deleted.
    ASSERT_TRUE(app.waitForSessionSecond());
    const HWND list = app.control(ids::taskList);

    ASSERT_TRUE(selectRow(list, 1));
    app.click(ids::deleteTask);
    EXPECT_TRUE(app.expectBox("Stop this task before deleting it."));
    EXPECT_EQ(rows(app).size(), 2u);

    app.click(ids::stop);
    // Stop's own save must be seen before the question is answered, since answering No is then
    // checked to have saved nothing.
    ASSERT_TRUE(app.history().waitFor([](const json& l) { return openKind(l).empty(); }));

    const std::string question = "Delete “Inbox”? Its tracked time will remain in your reports.";
    ASSERT_TRUE(selectRow(list, 1));
    app.click(ids::deleteTask);
    // The box is fetched by hand, unlike the others here, because its buttons and owner are
    // checked before it is answered.
    const std::optional<messageBox> no = app.waitForBox();
    ASSERT_TRUE(no);
    EXPECT_EQ(no->text, question);
    EXPECT_TRUE(no->hasYesNo);
    EXPECT_EQ(no->owner, app.main());
    answer(*no, IDNO);
    EXPECT_EQ(rows(app).size(), 2u);
    EXPECT_FALSE(app.history().changed()) << "answering No saved";

    ASSERT_TRUE(selectRow(list, 1));
    app.click(ids::deleteTask);
    EXPECT_TRUE(app.expectBox(question, IDYES));
    const std::optional<json> ledger = app.history().waitFor([](const json& l) { return l["Tasks"].size() == 1; });
    ASSERT_TRUE(ledger);
    EXPECT_EQ((*ledger)["Tasks"][0]["Name"], "Write report");
    // "Write report" still shows zero because only "Inbox" was ever started.
    EXPECT_EQ(rows(app), std::vector<std::string>{"Write report   /   Weekly   /   00:00:00"});
    // The task's time stays in the history under its name.
    ASSERT_FALSE((*ledger)["History"].empty());
    EXPECT_EQ((*ledger)["History"].back()["TaskName"], "Inbox");
}

}  // namespace
}  // namespace lumbrel::e2e
