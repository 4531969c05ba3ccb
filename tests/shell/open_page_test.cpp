// "Open as page": the page of the period the reports show, equal to the companion's page of that
// period at the same instant, written beside the history and handed to the shell to open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "companion/cli.h"
#include "tests/companion/command_io.h"
#include "tests/ledger/test_spans.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// Answers false for any argument, so the page built in companionPage depends only on the range
// arguments, the test clock and the test files.
bool noTracker(std::string_view) {
    return false;
}

class openAsPage : public shellTest {
protected:
    // The name holds angle brackets, an ampersand and quotation marks, which HTML needs escaped,
    // so the tests can tell an escaped name from one copied into the page as it is.
    static constexpr const char* taskName = "Write <report> & \"notes\"";

    // Finished spans go straight into the ledger, a session is then started by its button, and the
    // whole is saved, because companionPage reads the history file and not the tracker's ledger.
    // The task comes first, since its ID goes into the spans; spans with ID 0 belong to no task.
    void SetUp() override {
        setUpWindow();
        ASSERT_TRUE(w.tracking().ledger().addTask(taskName, false).ok());
        const std::int64_t id = w.tracking().ledger().Tasks.back().ID;
        // Last week, last month and earlier today, in Berlin or wherever the tests run: the
        // periods below each hold some of them and leave others out.
        for (entry& e : spans({
                 {"2025-02-12T09:00:00Z", "2025-02-12T11:30:00Z", "Active", id, taskName, "Editor"},
                 {"2025-02-26T08:00:00Z", "2025-02-26T09:00:00Z", "Active", 0, "", "Browser"},
                 {"2025-02-26T09:00:00Z", "2025-02-26T09:20:00Z", "Idle", 0, "", ""},
                 {"2025-03-03T07:00:00Z", "2025-03-03T08:45:00Z", "Active", id, taskName, "Editor"},
                 {"2025-03-04T07:30:00Z", "2025-03-04T08:10:00Z", "Paused", id, taskName, ""},
             })) {
            w.tracking().ledger().History.push_back(e);
        }
        // A session running now, so that the page holds an open span too.
        click(ids::startGeneral);
        tickAfter(std::chrono::seconds(1));
        tickAfter(std::chrono::seconds(1));
        // Moves the clock without a tick, so pages are made 400 ms after the last tick and not
        // exactly on it.
        clock.advance(std::chrono::milliseconds(400));
        ASSERT_TRUE(w.tracking().persist(clock.now(), true));
    }

    // What `lumbrel html` prints for the history file at the tracker's clock.
    std::string companionPage(std::vector<std::string> rangeArgs) {
        // The range options stand between the command and the history file, which comes last; an
        // empty rangeArgs asks for today's page.
        std::vector<std::string> args{"html"};
        args.insert(args.end(), rangeArgs.begin(), rangeArgs.end());
        args.emplace_back(historyFile);
        stringSink out;
        stringSink err;
        EXPECT_EQ(runCompanion(args, out, err, clock, files, noTracker), 0) << err.text;
        return out.text;
    }

    // Today's page opened once from the Hours view, and a minute tracked and saved since.
    void openTodaysPageAMinuteAgo() {
        // The button is hidden in the Tasks view, so a report view is chosen before it is clicked.
        click(ids::hoursView);
        click(ids::openPage);
        // A failed ASSERT only returns from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(files.exists(todaysPage));
        tickAfter(std::chrono::minutes(1));
        ASSERT_TRUE(w.tracking().persist(clock.now(), true));
    }
    const std::string todaysPage = std::string(historyFolder) + "\\Working time 2025-03-04.html";

    // Setting the selection tells the window nothing, so the combo box's notice is sent by hand:
    // the low word of the parameter is the control's ID and the high word the change code. Row 0
    // is the day, 1 the week and 2 the month.
    void choosePeriod(int row) {
        os.at(ctl(ids::periodList)).selection = row;
        w.windowProc(mainWindow(), wmCommand, (win::cbnSelChange << 16) | ids::periodList, 0);
    }
};

TEST_F(openAsPage, writesTheCompanionsPageOfTheChosenPeriodAndOpensIt) {
    // Weeks run from Monday to Sunday. Last week, 24 February to 2 March, holds only the browser
    // and idle spans of the 26th, so the task is missing; February has it through the span of the
    // 12th. The cases share one window, so clicking the view or choosing the period must also
    // return to the current period: "last week" clicks Previous once after "yesterday" did, and is
    // still just one week back.
    const struct {
        const char* label;
        int view;
        int periodRow;
        int previous;  // clicks on Previous
        const char* fileName;
        std::vector<std::string> rangeArgs;
        bool holdsTheTask;
    } cases[] = {
        {"today", ids::hoursView, 0, 0, "Working time 2025-03-04.html", {}, true},
        {"yesterday", ids::activityView, 0, 1, "Working time 2025-03-03.html", {"--offset", "-1"}, true},
        {"last week", ids::appUsageView, 1, 1, "Working time 2025-02-24 to 2025-03-02.html",
         {"--period", "week", "--offset", "-1"}, false},
        {"this month", ids::hoursView, 2, 0, "Working time 2025-03-01 to 2025-03-31.html", {"--period", "month"}, true},
        {"the month before", ids::hoursView, 2, 1, "Working time 2025-02-01 to 2025-02-28.html",
         {"--period", "month", "--offset", "-1"}, true},
    };
    for (const auto& c : cases) {
        click(c.view);
        choosePeriod(c.periodRow);
        for (int i = 0; i < c.previous; ++i) {
            click(ids::previous);
        }
        os.log.clear();
        click(ids::openPage);
        const std::string path = std::string(historyFolder) + "\\" + c.fileName;
        ASSERT_TRUE(files.exists(path)) << c.label << ": " << path;
        const std::string page = files.read(path);
        // The clock stands still between the click and this call, so both pages are made at the
        // same instant and can be compared byte for byte, running session included.
        EXPECT_EQ(page, companionPage(c.rangeArgs)) << c.label;
        EXPECT_EQ(page.find("Write &lt;report&gt; &amp; &quot;notes&quot;") != std::string::npos, c.holdsTheTask)
            << c.label;
        EXPECT_EQ(os.calls("shellExecuteOpen"), std::vector<std::string>{"shellExecuteOpen " + path}) << c.label;
        EXPECT_TRUE(os.boxes.empty()) << c.label;
    }
}

TEST_F(openAsPage, opensTheSamePeriodIntoTheSameFileBroughtUpToDate) {
    ASSERT_NO_FATAL_FAILURE(openTodaysPageAMinuteAgo());
    const std::string first = files.read(todaysPage);
    click(ids::openPage);
    // The minute tracked in between makes the page differ, which shows that it was written again;
    // the next check shows that the new content is the current one.
    EXPECT_NE(files.read(todaysPage), first);
    EXPECT_EQ(files.read(todaysPage), companionPage({}));
    // The folder holds the history file as well, so only the pages are picked out; a second click
    // must not leave a numbered or otherwise renamed copy.
    std::vector<std::string> pages;
    for (const std::string& name : files.filesIn(historyFolder)) {
        if (name.ends_with(".html")) {
            pages.push_back(name);
        }
    }
    EXPECT_EQ(pages, std::vector<std::string>{"Working time 2025-03-04.html"});
}

TEST_F(openAsPage, aFailedWriteIsToldAndLeavesTheEarlierPageAndTheHistoryAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(openTodaysPageAMinuteAgo());
    const std::string path = todaysPage;
    // This page is a minute older than the ledger, so a write that got through in spite of the
    // error would change it and be noticed below.
    const std::string earlier = files.read(path);
    const std::string history = savedHistory();
    // Each case breaks one step of the write: making the folder, writing the content, or putting
    // the finished file in the place of the old one. The told text must reach the user unchanged
    // as the second line of the box.
    const struct {
        const char* label;
        std::function<void(testFiles&)> breakFiles;
        std::string told;
    } cases[] = {
        {"the folder cannot be made", [](testFiles& f) { f.makeFoldersFails = error{"Access is denied."}; },
         "Access is denied."},
        {"the disk is full", [](testFiles& f) { f.writeFails = error{"There is not enough space on the disk."}; },
         "There is not enough space on the disk."},
        {"the page cannot be replaced", [](testFiles& f) { f.replaceFails = error{"Access is denied."}; },
         "Access is denied."},
    };
    for (const auto& c : cases) {
        c.breakFiles(files);
        // The helper has already opened the page once, so without clearing the log its
        // shellExecuteOpen would be taken for one made after the failure.
        os.log.clear();
        os.boxes.clear();
        click(ids::openPage);
        // All three faults are cleared whichever was set, so each case starts with a working disk
        // and meets only its own error.
        files.makeFoldersFails.reset();
        files.writeFails.reset();
        files.replaceFails.reset();
        ASSERT_EQ(os.boxes.size(), 1u) << c.label;
        EXPECT_EQ(os.boxes[0].text, "Could not write the report page " + path + ".\n" + c.told) << c.label;
        EXPECT_EQ(os.boxes[0].flags, win::mbIconError) << c.label;
        EXPECT_EQ(os.boxes[0].owner, mainWindow()) << c.label;
        EXPECT_TRUE(os.calls("shellExecuteOpen").empty()) << c.label;
        EXPECT_EQ(files.read(path), earlier) << c.label;
        EXPECT_EQ(savedHistory(), history) << c.label;
        EXPECT_EQ(files.filesIn(historyFolder), (std::vector<std::string>{"Working time 2025-03-04.html", "history.json"}))
            << c.label << ": no temporary file is left";
    }
}

TEST_F(openAsPage, aPageNoProgramOpensIsNamedInABox) {
    click(ids::hoursView);
    // ShellExecute reports success by a value above 32, so 31 is a failure. The page itself was
    // written, hence a box with the information icon that names the file, and not the error icon
    // of a failed write.
    os.shellResult = 31;  // SE_ERR_NOASSOC
    click(ids::openPage);
    const std::string path = todaysPage;
    EXPECT_TRUE(files.exists(path));
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text,
              "The report page is saved as " + path + ", but Windows could not open it. Open it in a web browser.");
    EXPECT_EQ(os.boxes[0].flags, win::mbIconInformation);
}

TEST_F(openAsPage, standsAmongTheReportControlsWhereTabReachesItAndEnterPressesIt) {
    EXPECT_FALSE(visible(ids::openPage)) << "the Tasks view has no period";
    click(ids::hoursView);
    EXPECT_TRUE(visible(ids::openPage));
    os.dialogMessages = {win::wmKeyDown};
    // The key goes to whichever control has the focus at that moment, so a second Tab continues
    // from where the first one led.
    const auto press = [&](wparam key) {
        winMessage m;
        m.Window = os.focused;
        m.Message = win::wmKeyDown;
        m.WParam = key;
        os.isDialogMessage(mainWindow(), m);
    };
    os.focused = ctl(ids::refresh);
    press(win::vkTab);
    EXPECT_EQ(os.focused, ctl(ids::openPage)) << "after Refresh";
    press(win::vkTab);
    EXPECT_EQ(os.focused, ctl(ids::exportCsv)) << "before Export CSV";
    os.focused = ctl(ids::openPage);
    press(win::vkReturn);
    EXPECT_TRUE(files.exists(todaysPage));
    EXPECT_EQ(os.calls("shellExecuteOpen").size(), 1u);
}

}  // namespace
}  // namespace lumbrel::testing
