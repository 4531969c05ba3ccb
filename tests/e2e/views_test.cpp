// The views, the report periods and the CSV export.

#include <regex>

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

// Gives one part more than there are separators, so the result is never empty: "" gives one empty
// part and "a\r\n" gives "a" and "". Callers rely on that when they take front(). The separator
// must not be empty, or the search would never move on.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A control without text reads as one empty line, so polls can run before the report is filled.
std::vector<std::string> reportLines(const tracker& app) {
    return split(app.text(ids::reportText).value_or(""), "\r\n");
}

// Both ends are written even when they are the same day, so a report of one day has its date
// twice.
std::string period(civilDate first, civilDate last) {
    return headerDate(first) + " – " + headerDate(last);
}

// Waits until the report's first line names the period.
::testing::AssertionResult showsPeriod(const tracker& app, civilDate first, civilDate last) {
    const std::string wanted = period(first, last);
    if (!pollUntil([&] { return reportLines(app).front() == wanted; })) {
        // The report is read again for the message, so the line quoted may be newer than the last
        // one compared.
        return ::testing::AssertionFailure() << "the report begins \"" << reportLines(app).front() << "\", not \""
                                             << wanted << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST(Views, ViewButtonsSwitchTheGroupsAndMarkTheChoice) {
    tracker app(L"views");
    ASSERT_TRUE(app.start());
    const civilDate today = localToday();

    struct view {
        int id;
        std::vector<std::string> buttons;  // 103 to 106
        std::vector<std::string> body;     // the lines after the three-line header; empty for Tasks
    };
    // Tasks stands last, so that its click has another view to leave.
    const view views[] = {
        {ids::hoursView, {"Tasks", "• Hours", "App Usage", "Activity"}, {"Active time by day"}},
        {ids::appUsageView,
         {"Tasks", "Hours", "• App Usage", "Activity"},
         {"Foreground application time", "No tracked activity in this period."}},
        {ids::activityView,
         {"Tasks", "Hours", "App Usage", "• Activity"},
         {"Latest activity in this period", "No activity in this period."}},
        {ids::tasksView, {"• Tasks", "Hours", "App Usage", "Activity"}, {}},
    };
    for (const view& v : views) {
        // The four view ids are consecutive from tasksView, so the difference is an index into the
        // labels: 105 - 103 = 2 picks the one for App Usage.
        SCOPED_TRACE(v.buttons[static_cast<size_t>(v.id - ids::tasksView)]);
        app.click(v.id);
        const bool report = v.id != ids::tasksView;
        // These two waits come first. Once the report and the task list have changed places, the
        // loops below look at the other controls just once, without waiting.
        EXPECT_TRUE(waitForVisible(app.control(ids::reportText), report));
        EXPECT_TRUE(waitForVisible(app.control(ids::taskList), !report));
        for (int id : {ids::periodList, ids::previous, ids::next, ids::refresh, ids::openPage, ids::exportCsv}) {
            EXPECT_EQ(IsWindowVisible(app.control(id)) != FALSE, report) << "control " << id;
        }
        for (int id : {ids::taskName, ids::weekly, ids::addTask, ids::deleteTask, ids::startTask}) {
            EXPECT_EQ(IsWindowVisible(app.control(id)) != FALSE, !report) << "control " << id;
        }
        // Checks all four labels, not just the one clicked, so a mark left on the former choice is
        // found as well.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(app.waitForText(ids::tasksView + i, v.buttons[static_cast<size_t>(i)]),
                      v.buttons[static_cast<size_t>(i)]);
        }
        if (report) {
            ASSERT_TRUE(showsPeriod(app, today, today));
            const std::vector<std::string> lines = reportLines(app);
            // Has to be an ASSERT, because the range taken below would run past the end of a
            // shorter report. More lines are allowed: for Hours only the heading is compared, and
            // the rows of days may follow it.
            ASSERT_GE(lines.size(), 3 + v.body.size());
            // Both times are zero because the history folder is new and no session has been
            // started.
            EXPECT_EQ(lines[1], "ACTIVE  00:00:00       IDLE  00:00:00");
            EXPECT_EQ(lines[2], "");
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 3 + static_cast<long>(v.body.size())),
                      v.body);
        }
    }
}

TEST(Views, PeriodsMoveBackAndForwardButNotPastToday) {
    tracker app(L"periods");
    ASSERT_TRUE(app.start());
    const civilDate today = localToday();
    const HWND next = app.control(ids::next);
    app.click(ids::hoursView);
    ASSERT_TRUE(showsPeriod(app, today, today));
    EXPECT_FALSE(IsWindowEnabled(next)) << "Next must be disabled at the current period";

    struct step {
        const char* label;
        int command;
        // Where the report should stand after the click, counted from today and not from the step
        // before.
        int days;
        bool nextEnabled;
    };
    // The steps share one running program, so their order matters: two back, two forward to today,
    // and one more click on the disabled Next that must change nothing.
    for (const step& s : {step{"Previous", ids::previous, -1, true}, step{"Previous again", ids::previous, -2, true},
                          step{"Next", ids::next, -1, true}, step{"Next to today", ids::next, 0, false},
                          step{"Next at today", ids::next, 0, false}}) {
        SCOPED_TRACE(s.label);
        app.click(s.command);
        const civilDate day = addDays(today, s.days);
        EXPECT_TRUE(showsPeriod(app, day, day));
        EXPECT_TRUE(waitForEnabled(next, s.nextEnabled));
    }

    // A new period kind starts again at the current period.
    app.click(ids::previous);
    // Next being enabled shows that the report has left today. Without that, Next being disabled
    // after the choice below would not prove a return to the current period.
    ASSERT_TRUE(waitForEnabled(next, true));
    // Rows count from 0: row 1 is the week and row 2, chosen further down, the month.
    ASSERT_TRUE(chooseComboRow(app.control(ids::periodList), 1));
    const civilDate monday = mondayOf(today);
    // The header names the whole week up to Sunday, even when part of it is still to come.
    EXPECT_TRUE(showsPeriod(app, monday, addDays(monday, 6)));
    EXPECT_TRUE(waitForEnabled(next, false));
    const std::vector<std::string> lines = reportLines(app);
    // One row per day of the week so far.
    ASSERT_GE(lines.size(), 4u + static_cast<size_t>((today.weekday + 6) % 7 + 1));
    static constexpr const char* weekdays[] = {"Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat ", "Sun "};
    for (int day = 0; day <= (today.weekday + 6) % 7; ++day) {
        EXPECT_EQ(lines[4 + static_cast<size_t>(day)].substr(0, 4), weekdays[day]);
    }

    // Previous now moves by a whole week, to the seven days that end on the day before this
    // Monday.
    app.click(ids::previous);
    EXPECT_TRUE(showsPeriod(app, addDays(monday, -7), addDays(monday, -1)));

    // Chosen while the report stands at last week, so the current month shows again that a new
    // kind of period does not start from the one displayed.
    ASSERT_TRUE(chooseComboRow(app.control(ids::periodList), 2));
    civilDate first = today;
    first.day = 1;
    EXPECT_TRUE(showsPeriod(app, first, lastOfMonth(today)));
    EXPECT_TRUE(waitForEnabled(next, false));
}

TEST(Views, ExportWritesTheReportPeriodAsCsvBesideTheHistory) {
    tracker app(L"export");
    ASSERT_TRUE(app.start());
    // Gives the export a span at least a second long.
    ASSERT_TRUE(app.startGeneralSession());
    app.click(ids::stop);
    // Waits until the stopped session is in the file with no span left open. This ledger then says
    // how many records each export must have.
    const std::optional<json> ledger = app.history().waitFor([](const json& l) { return openKind(l).empty(); });
    ASSERT_TRUE(ledger);
    app.click(ids::hoursView);
    ASSERT_TRUE(waitForVisible(app.control(ids::exportCsv), true));

    // The number after the date has no leading zeros: "Lumbrel-2025-03-04-2.csv" matches,
    // "Lumbrel-2025-03-04-02.csv" does not. Group 1 is the date.
    const std::regex name{R"(Lumbrel-(\d{4}-\d{2}-\d{2})-(0|[1-9]\d*)\.csv)"};
    const auto exports = [&] {
        std::vector<std::string> found;
        for (const std::wstring& file : fileNames(app.historyFolder())) {
            if (std::regex_match(narrow(file), name)) {
                found.push_back(narrow(file));
            }
        }
        return found;
    };
    // The file is complete once the folder opens; under Wine that is a file manager window.
    const auto exportOnce = [&](size_t count) {
        // Taken before the click, because midnight may pass before the program names the file. The
        // check further down accepts this date or the current one.
        const std::string dateBefore = isoDate(localToday());
        app.click(ids::exportCsv);
        // count is the number of exports in the folder afterwards, those of earlier calls
        // included.
        EXPECT_TRUE(pollUntil([&] { return exports().size() == count; }));
        pollUntil([] { return !topLevelWindows(0, L"ExplorerWClass", {}, true).empty(); });
        // Closes the folder window, so that the next call waits for a new one and does not find
        // this one still open.
        closeFolderWindows();
        return dateBefore;
    };
    const std::string date = exportOnce(1);
    exportOnce(2);

    const std::vector<std::string> files = exports();
    // Stops the test here if the count is wrong, since the next line reads both elements.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    const std::string expectedHeader = "Start,End,Seconds,Task,Application,Status";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(file, parts, name));
        EXPECT_TRUE(parts[1] == date || parts[1] == isoDate(localToday()));
        const std::string text = readBytes(app.historyFolder() / widen(file)).value();
        EXPECT_EQ(text.find('\r'), std::string::npos) << "records end with LF alone";
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::vector<std::string> records = split(text, "\n");
        // The file ends with LF, so the split leaves an empty part after it: "header\nrecord\n"
        // gives three parts, of which two are records.
        records.pop_back();
        ASSERT_EQ(records.size(), 1 + (*ledger)["History"].size());
        EXPECT_EQ(records[0], expectedHeader);
        // Start and end carry Z or an offset such as +01:00, and the seconds have exactly three
        // decimals. Group 4, the application, may be empty here, so that a missing name gets its
        // own message below.
        const std::regex record{
            R"((\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})),(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})),(\d+\.\d{3}),General tracking,([^,]*),Active)"};
        for (size_t i = 1; i < records.size(); ++i) {
            std::smatch fields;
            EXPECT_TRUE(std::regex_match(records[i], fields, record)) << records[i];
            // When the record does not match at all, fields[4] is an unmatched group that reads as
            // empty, so both checks fail.
            EXPECT_FALSE(fields[4].str().empty()) << "an Active span names its application";
        }
    }
}

}  // namespace
}  // namespace lumbrel::e2e
