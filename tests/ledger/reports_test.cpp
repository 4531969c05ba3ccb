// The text of the report views: header, Hours, App Usage and Activity bodies, in local time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ledger/reports.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/test_spans.h"

namespace lumbrel {
namespace {

using namespace testing;
using lines = std::vector<std::string>;

// A full block takes three bytes in UTF-8, so it does not fit in a char and is appended as a
// string. A count of 0 gives an empty bar, and the text is three times as long in bytes as the bar
// is in blocks.
std::string blocks(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\u2588";
    }
    return text;
}

// Takes its first list by value: the header that several cases share is copied for each call and
// stays unchanged for the next one.
lines concat(lines a, const lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One report in one zone, against its whole text.
struct zonedReport {
    // Name of the zone to set while this case runs. It decides the local dates and day borders in
    // the expected text, while the instants themselves come from the offsets written in the time
    // strings.
    const char* zone;
    // Kept as text and read only inside the loop, once the case's zone is set. The spans in
    // history are built earlier, while the table of cases is put together, so their strings need
    // an offset of their own.
    const char* now;
    std::vector<entry> history;
    // The report from its first line to its last. The lists are compared whole, so an extra row, a
    // missing one or a changed trailing space fails the case.
    lines expected;
};

// Runs the same kind, offset and view over cases in different zones. Callers check that the zone
// can be set before they get here, because this helper sets it without asking.
void expectReports(period kind, std::int64_t offset, reportView view, const std::vector<zonedReport>& cases) {
    for (const zonedReport& c : cases) {
        // Lives for one pass of the loop, so one case's zone is given up before the next case sets
        // its own.
        scopedZone zone(c.zone);
        EXPECT_EQ(reportLines(spanView(c.history, std::nullopt), kind, offset, view, clockReading(c.now)),
                  c.expected)
            << c.zone << " " << c.now;
    }
}

// Each view is named once, and the companion finds it by that name and by no other.
TEST(ReportViews, EachViewHasItsOwnLabelAndName) {
    // A table written out by hand in the order of reportViews, so a view that is added, dropped or
    // moved there needs the same change here.
    const struct {
        reportView view;
        const char* label;
        const char* name;
    } cases[] = {
        {reportView::hours, "Hours", "hours"},
        {reportView::appUsage, "App Usage", "apps"},
        {reportView::activity, "Activity", "activity"},
    };
    // Stops the test when the counts differ: the loop runs to the size of reportViews and would
    // otherwise read past the end of cases.
    ASSERT_EQ(std::size(cases), reportViews.size());
    for (std::size_t i = 0; i < reportViews.size(); ++i) {
        EXPECT_EQ(reportViews[i], cases[i].view);
        EXPECT_EQ(entryOf(cases[i].view).label, cases[i].label);
        EXPECT_EQ(entryOf(cases[i].view).name, cases[i].name);
        EXPECT_NE(entryOf(cases[i].view).appendBody, nullptr);
        // The way back: the name taken from a view's entry must lead to that same view again, so
        // two views cannot share a name.
        EXPECT_EQ(reportViewNamed(cases[i].name), cases[i].view);
    }
    EXPECT_EQ(reportViewNamed("Hours"), std::nullopt) << "names are matched exactly";
    EXPECT_EQ(reportViewNamed("tasks"), std::nullopt) << "the task list is the window's, not a report";
    EXPECT_EQ(reportViewNamed(""), std::nullopt);
}

// With no spans at all the day rows are still written, each with a zero time, while the lists by
// task, by application and by activity give a single sentence instead. The three spaces at the end
// of a day row are the gap before the bar, and they stay when the bar is empty.
TEST(ReportLines, EmptyLedgerOnAWednesday) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    const std::vector<entry> none;
    const spanView view(none, std::nullopt);
    const instant now = clockReading("2025-03-05T14:00:00+01:00");
    // The three lines that open each view: dates, totals and a blank line. The dates run to Sunday
    // the 9th although now is Wednesday the 5th; only the day rows stop at today.
    const lines header = {"Mar 3, 2025 \u2013 Mar 9, 2025", "ACTIVE  00:00:00       IDLE  00:00:00", ""};
    struct {
        const char* label;
        reportView view;
        lines body;
    } cases[] = {
        {"hours: a row per day up to today",
         reportView::hours,
         {"Active time by day", "Mon Mar 03     00:00:00   ", "Tue Mar 04     00:00:00   ",
          "Wed Mar 05     00:00:00   ", "", "Active time by task", "No tracked activity in this period."}},
        {"app usage", reportView::appUsage, {"Foreground application time", "No tracked activity in this period."}},
        {"activity", reportView::activity, {"Latest activity in this period", "No activity in this period."}},
        {"a value outside the views: header alone", static_cast<reportView>(-1), {}},
    };
    // The value outside the views has an empty body, so concat leaves just the header to compare.
    for (const auto& c : cases) {
        EXPECT_EQ(reportLines(view, period::week, 0, c.view, now), concat(header, c.body)) << c.label;
    }
}

// A bar has one block for each full quarter of an hour and at most 32 blocks, which is 8 hours. So
// 14:59 gives none, 15:00 gives 1, 7:59 gives 31 (479 minutes / 15, cut), 8:00 gives 32, and 10:00
// would give 40 but stays at 32.
TEST(ReportLines, HoursOfAFullWeekWithBars) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    // Mon 03       Tue 04     Wed 05          Thu 06          Fri 07           Sat 08      Sun 09 | Mon 10
    // [14:59)      [15:00)    [7:59 Write)    [8:00 write)    [10:00 Write)    [Idle 2h)        [23:30 - 00:30)
    const std::vector<entry> history = spans({
        {"2025-03-03T09:00:00+01:00", "2025-03-03T09:14:59+01:00"},
        {"2025-03-04T09:00:00+01:00", "2025-03-04T09:15:00+01:00"},
        {"2025-03-05T09:00:00+01:00", "2025-03-05T16:59:00+01:00", "Active", 1, "Write"},
        {"2025-03-06T09:00:00+01:00", "2025-03-06T17:00:00+01:00", "Active", 2, "write"},
        {"2025-03-07T08:00:00+01:00", "2025-03-07T18:00:00+01:00", "Active", 1, "Write"},
        {"2025-03-08T10:00:00+01:00", "2025-03-08T12:00:00+01:00", "Idle", 0, "", ""},
        // a task removed since: its spans keep its name
        {"2025-03-09T23:30:00+01:00", "2025-03-10T00:30:00+01:00", "Active", 3, "Review"},
    });
    // Offset -1 from this Wednesday is the week of March 3 to 9. It lies wholly in the past, so
    // all seven days get a row, Saturday included, though it holds only Idle time.
    const instant nextWednesday = clockReading("2025-03-12T10:00:00+01:00");
    // Write adds up Wednesday and Friday, 07:59 + 10:00 = 17:59, and stays apart from write, since
    // names differ by case. General tracking is 14:59 + 15:00 = 29:59 in minutes and seconds.
    // Sunday's hour is cut at the end of the week, so Review keeps 30 minutes, and the active
    // total is 26:58:59.
    const lines expected = {
        "Mar 3, 2025 \u2013 Mar 9, 2025",
        "ACTIVE  26:58:59       IDLE  02:00:00",
        "",
        "Active time by day",
        "Mon Mar 03     00:14:59   ",
        "Tue Mar 04     00:15:00   " + blocks(1),
        "Wed Mar 05     07:59:00   " + blocks(31),
        "Thu Mar 06     08:00:00   " + blocks(32),
        "Fri Mar 07     10:00:00   " + blocks(32),
        "Sat Mar 08     00:00:00   ",
        "Sun Mar 09     00:30:00   " + blocks(2),
        "",
        "Active time by task",
        "17:59:00    Write",
        "08:00:00    write",
        "00:30:00    Review",
        "00:29:59    General tracking",
    };
    EXPECT_EQ(reportLines(spanView(history, std::nullopt), period::week, -1, reportView::hours, nextWednesday), expected);
}

// The week of a daylight-saving change: the Sunday has 23 or 25 hours, and the day rows follow
// local midnights, so an hour either side of Sunday's midnight lands in the right row.
TEST(ReportLines, HoursOfAWeekWithADaylightSavingChange) {
    // The first span lasts 3.5 hours in both zones, though the clocks show 4.5 hours in Berlin and
    // 2.5 in New York. Saturday takes 1 hour (4 blocks); Sunday takes 2.5 plus the hour before
    // midnight, 3.5 in all (14 blocks). Days counted as a fixed 24 hours would end New York's
    // Sunday at 23:00 and lose that last hour.
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    //            Sat                Sun (23 or 25 h)                    | Mon (next week)
    //          [23:00 ------------- 03:30 or 01:30 second time)   [23:00 -- 00:30)
    //           1 h on Saturday     2.5 h on Sunday                1 h on Sunday
    expectReports(period::week, -1, reportView::hours, {
        {berlin,
         "2025-04-02T10:00:00+02:00",
         spans({{"2025-03-29T23:00:00+01:00", "2025-03-30T03:30:00+02:00"},
                {"2025-03-30T23:00:00+02:00", "2025-03-31T00:30:00+02:00"}}),
         {"Mar 24, 2025 \u2013 Mar 30, 2025", "ACTIVE  04:30:00       IDLE  00:00:00", "", "Active time by day",
          "Mon Mar 24     00:00:00   ", "Tue Mar 25     00:00:00   ", "Wed Mar 26     00:00:00   ",
          "Thu Mar 27     00:00:00   ", "Fri Mar 28     00:00:00   ", "Sat Mar 29     01:00:00   " + blocks(4),
          "Sun Mar 30     03:30:00   " + blocks(14), "", "Active time by task", "04:30:00    General tracking"}},
        {newYork,
         "2025-11-05T10:00:00-05:00",
         spans({{"2025-11-01T23:00:00-04:00", "2025-11-02T01:30:00-05:00"},
                {"2025-11-02T23:00:00-05:00", "2025-11-03T00:30:00-05:00"}}),
         {"Oct 27, 2025 \u2013 Nov 2, 2025", "ACTIVE  04:30:00       IDLE  00:00:00", "", "Active time by day",
          "Mon Oct 27     00:00:00   ", "Tue Oct 28     00:00:00   ", "Wed Oct 29     00:00:00   ",
          "Thu Oct 30     00:00:00   ", "Fri Oct 31     00:00:00   ", "Sat Nov 01     01:00:00   " + blocks(4),
          "Sun Nov 02     03:30:00   " + blocks(14), "", "Active time by task", "04:30:00    General tracking"}},
    });
}

// The clocks change on March 30 in Berlin and March 9 in New York, so both cases have the lost
// hour behind them at the last midnight. Rows made by adding 24 hours again and again would then
// begin at 01:00, and the whole span would show as 01:00:00 on the 30th instead of half an hour on
// each day.
TEST(ReportLines, HoursRowsOfAMonthAfterTheSpringChange) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    //  ... Sun 30        | Mon 31 (last day, today)
    //       [23:30 ------ 00:30)
    struct {
        const char* zone;
        const char* now;
        const char* spanStart;
        const char* spanEnd;
    } cases[] = {
        {berlin, "2025-03-31T12:00:00+02:00", "2025-03-30T23:30:00+02:00", "2025-03-31T00:30:00+02:00"},
        {newYork, "2025-03-31T12:00:00-04:00", "2025-03-30T23:30:00-04:00", "2025-03-31T00:30:00-04:00"},
    };
    for (const auto& c : cases) {
        scopedZone zone(c.zone);
        const std::vector<entry> history = spans({{c.spanStart, c.spanEnd}});
        const lines got = reportLines(spanView(history, std::nullopt), period::month, 0, reportView::hours, clockReading(c.now));
        // Three header lines, the heading of the day list, 31 day rows, then a blank line, the
        // heading of the task list and its one row. The day rows start at index 4, so day d is at
        // got[3 + d]: 33 for the 30th and 34 for the 31st. The check must come before the indexing
        // below.
        ASSERT_EQ(got.size(), 3u + 1u + 31u + 3u) << c.zone;
        EXPECT_EQ(got[0], "Mar 1, 2025 \u2013 Mar 31, 2025") << c.zone;
        EXPECT_EQ(got[4], "Sat Mar 01     00:00:00   ") << c.zone;
        EXPECT_EQ(got[33], "Sun Mar 30     00:30:00   " + blocks(2)) << c.zone;
        EXPECT_EQ(got[34], "Mon Mar 31     00:30:00   " + blocks(2)) << c.zone;
    }
}

// The day that now falls in has a row even when now is its very first instant: at midnight on
// March 5 the current month shows 5 rows, not 4. For past periods the rows run to the last day, as
// with 29 for the leap February.
TEST(ReportLines, PeriodDatesAndDayRowsUpToNow) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    const std::vector<entry> none;
    const spanView view(none, std::nullopt);
    struct {
        const char* label;
        period kind;
        std::int64_t offset;
        const char* now;
        const char* dates;
        std::vector<std::string> days;  // first and last row, and how many
        // Number of day rows expected, from which the positions of the last row and of the line
        // after it are worked out below.
        std::size_t rows;
    } cases[] = {
        {"a day shows its date twice", period::day, 0, "2025-03-05T14:00:00+01:00",
         "Mar 5, 2025 \u2013 Mar 5, 2025", {"Wed Mar 05", "Wed Mar 05"}, 1},
        {"the last nanosecond of a day", period::day, 0, "2025-03-05T23:59:59.999999999+01:00",
         "Mar 5, 2025 \u2013 Mar 5, 2025", {"Wed Mar 05", "Wed Mar 05"}, 1},
        {"yesterday of a leap-year March 1", period::day, -1, "2024-03-01T09:00:00+01:00",
         "Feb 29, 2024 \u2013 Feb 29, 2024", {"Thu Feb 29", "Thu Feb 29"}, 1},
        {"current week on a Wednesday", period::week, 0, "2025-03-05T14:00:00+01:00",
         "Mar 3, 2025 \u2013 Mar 9, 2025", {"Mon Mar 03", "Wed Mar 05"}, 3},
        {"current week on a Sunday", period::week, 0, "2025-03-09T14:00:00+01:00",
         "Mar 3, 2025 \u2013 Mar 9, 2025", {"Mon Mar 03", "Sun Mar 09"}, 7},
        {"previous week across a month", period::week, -1, "2025-03-05T14:00:00+01:00",
         "Feb 24, 2025 \u2013 Mar 2, 2025", {"Mon Feb 24", "Sun Mar 02"}, 7},
        {"current month at today's midnight", period::month, 0, "2025-03-05T00:00:00+01:00",
         "Mar 1, 2025 \u2013 Mar 31, 2025", {"Sat Mar 01", "Wed Mar 05"}, 5},
        {"previous month from January", period::month, -1, "2025-01-15T09:00:00+01:00",
         "Dec 1, 2024 \u2013 Dec 31, 2024", {"Sun Dec 01", "Tue Dec 31"}, 31},
        {"a leap February", period::month, -1, "2024-03-10T09:00:00+01:00",
         "Feb 1, 2024 \u2013 Feb 29, 2024", {"Thu Feb 01", "Thu Feb 29"}, 29},
    };
    for (const auto& c : cases) {
        const lines got = reportLines(view, c.kind, c.offset, reportView::hours, clockReading(c.now));
        // With no spans, the fixed lines are the header and day heading in front (4) and a blank
        // line, the task heading and the sentence for no activity behind (3).
        ASSERT_EQ(got.size(), 4 + c.rows + 3) << c.label;
        EXPECT_EQ(got[0], c.dates) << c.label;
        // The first ten characters are the weekday, month and two-digit day, as in "Wed Mar 05";
        // the time and bar after them are left to other tests.
        EXPECT_EQ(got[4].substr(0, 10), c.days[0]) << c.label;
        EXPECT_EQ(got[3 + c.rows].substr(0, 10), c.days[1]) << c.label;
        // The line right after the last day must be the blank one, which shows that no row follows
        // for a day after now. With 3 rows, the last day is at index 6 and the blank line at 7.
        EXPECT_EQ(got[4 + c.rows], "") << c.label;
    }
}

// One Wednesday in Berlin, now 12:00; the open span was last sampled at 11:50:30.
//   Tue 23:50 [Active general, Editor) 00:10
//   09:00 [Active Write, Editor ----) 10:00 [Idle Write) 10:15 [Away Write --) 10:45
//   10:45 [Active general, Browser ---) 11:30 [Paused Old project) 11:40 [Active Old project, Browser ... 11:50:30
class oneDay : public ::testing::Test {
protected:
    // The skip check comes before the zone is set. When it skips, the test body does not run and
    // the members below keep their initial values.
    void SetUp() override {
        LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
        zone_.emplace(berlin);
        history_ = spans({
            {"2025-03-04T23:50:00+01:00", "2025-03-05T00:10:00+01:00"},
            {"2025-03-05T09:00:00+01:00", "2025-03-05T10:00:00+01:00", "Active", 1, "Write"},
            {"2025-03-05T10:00:00+01:00", "2025-03-05T10:15:00+01:00", "Idle", 1, "Write", ""},
            {"2025-03-05T10:15:00+01:00", "2025-03-05T10:45:00+01:00", "Away", 1, "Write", ""},
            {"2025-03-05T10:45:00+01:00", "2025-03-05T11:30:00+01:00", "Active", 0, "", "Browser"},
            // Old project has been removed from the task list since
            {"2025-03-05T11:30:00+01:00", "2025-03-05T11:40:00+01:00", "Paused", 7, "Old project", ""},
        });
        // Kept apart from history_, because the open span is handed to the view as its own
        // argument. Its End is the last sample, 11:50:30, so the reports count 10:30 for it, not
        // the 20 minutes up to now.
        open_ = span({"2025-03-05T11:40:00+01:00", "2025-03-05T11:50:30+01:00", "Active", 7, "Old project", "Browser"});
        now_ = clockReading("2025-03-05T12:00:00+01:00");
    }
    // GoogleTest calls this after a skipped SetUp too; zone_ is empty then and the reset does
    // nothing.
    void TearDown() override { zone_.reset(); }

    // Takes the open span as an argument so that a test can pass a changed copy while history and
    // clock stay as SetUp left them.
    lines report(reportView view, const entry& open) const {
        return reportLines(spanView(history_, open), period::day, 0, view, now_);
    }

    // Optional, so that the zone is set in SetUp after the skip check and not when the fixture is
    // constructed.
    std::optional<scopedZone> zone_;
    std::vector<entry> history_;
    entry open_;
    instant now_;
};

TEST_F(oneDay, EveryViewOfTheDay) {
    // Active is 10 minutes after midnight + 1:00:00 + 45:00 + 10:30 = 2:05:30; the part of the
    // first span before midnight belongs to Tuesday. Away and Paused count in neither figure, so
    // Idle is 15 minutes.
    const lines header = {"Mar 5, 2025 \u2013 Mar 5, 2025", "ACTIVE  02:05:30       IDLE  00:15:00", ""};
    // Each view adds up the same 2:05:30 in its own way. By task, General tracking is 10 + 45
    // minutes; by application, Editor is 10 + 60 minutes and Browser 45:00 + 10:30. The 8 blocks
    // are the full quarters in 125.5 minutes. Activity also lists the Away and Paused spans that
    // the other two leave out.
    struct {
        const char* label;
        reportView view;
        lines body;
    } cases[] = {
        {"hours: only Active time, by label",
         reportView::hours,
         {"Active time by day", "Wed Mar 05     02:05:30   " + blocks(8), "", "Active time by task",
          "01:00:00    Write", "00:55:00    General tracking", "00:10:30    Old project"}},
        {"app usage: only Active time, by application",
         reportView::appUsage,
         {"Foreground application time", "01:10:00    Editor", "00:55:30    Browser"}},
        {"activity: newest first, every kind, clipped to the day",
         reportView::activity,
         {"Latest activity in this period",
          "Mar 05 11:40:00    00:10:30    Active    Old project    Browser",
          "Mar 05 11:30:00    00:10:00    Paused    Old project    ",
          "Mar 05 10:45:00    00:45:00    Active    General tracking    Browser",
          "Mar 05 10:15:00    00:30:00    Away    Write    ",
          "Mar 05 10:00:00    00:15:00    Idle    Write    ",
          "Mar 05 09:00:00    01:00:00    Active    Write    Editor",
          "Mar 05 00:00:00    00:10:00    Active    General tracking    Editor"}},
        {"a value outside the views: header alone", static_cast<reportView>(7), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report(c.view, open_), concat(header, c.body)) << c.label;
    }
}

TEST_F(oneDay, JustStartedSpanIsShownNowhere) {
    entry justStarted = open_;
    // A span of no length, as when tracking has begun but no later sample has come in. Active
    // drops by 10:30 to 01:55:00, and the Paused span becomes the newest row.
    justStarted.End = justStarted.Start;
    const lines activity = report(reportView::activity, justStarted);
    // Guards the reads of activity[1] and activity[4] below.
    ASSERT_GE(activity.size(), 5u);
    EXPECT_EQ(activity[1], "ACTIVE  01:55:00       IDLE  00:15:00");
    EXPECT_EQ(activity[4], "Mar 05 11:30:00    00:10:00    Paused    Old project    ");
    EXPECT_EQ(report(reportView::appUsage, justStarted).back(), "00:45:00    Browser");
    // Old project drops out of the task list altogether: its other span is Paused, which adds no
    // active time, so General tracking moves to the end.
    EXPECT_EQ(report(reportView::hours, justStarted).back(), "00:55:00    General tracking");
}

// In New York both rows read 01:30:00 though they begin an hour apart, so the order cannot be told
// from the printed times: the later span still comes first. In Berlin the row after 01:30 reads
// 03:00, half an hour later in real time.
TEST(ReportLines, ActivityShowsLocalTimesOnBothSidesOfAChange) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Spans read as UTC instants; rows show the local clock, before and after the change.
    // Berlin   00:30Z = 01:30+01:00      01:00Z = 03:00+02:00
    // New York 05:30Z = 01:30-04:00      06:30Z = 01:30-05:00 (the repeated hour)
    expectReports(period::day, 0, reportView::activity, {
        {berlin,
         "2025-03-30T12:00:00+02:00",
         spans({{"2025-03-30T00:30:00Z", "2025-03-30T00:59:59Z"},
                {"2025-03-30T01:00:00Z", "2025-03-30T01:10:00Z", "Idle", 0, "", ""}}),
         {"Mar 30, 2025 \u2013 Mar 30, 2025", "ACTIVE  00:29:59       IDLE  00:10:00", "",
          "Latest activity in this period", "Mar 30 03:00:00    00:10:00    Idle    General tracking    ",
          "Mar 30 01:30:00    00:29:59    Active    General tracking    Editor"}},
        {newYork,
         "2025-11-02T12:00:00-05:00",
         spans({{"2025-11-02T05:30:00Z", "2025-11-02T05:45:00Z"},
                {"2025-11-02T06:30:00Z", "2025-11-02T06:40:00Z", "Idle", 0, "", ""}}),
         {"Nov 2, 2025 \u2013 Nov 2, 2025", "ACTIVE  00:15:00       IDLE  00:10:00", "",
          "Latest activity in this period", "Nov 02 01:30:00    00:10:00    Idle    General tracking    ",
          "Nov 02 01:30:00    00:15:00    Active    General tracking    Editor"}},
    });
}

TEST(ReportLines, ActivityListsTheLast200SpansOfThePeriod) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    // 205 one-minute spans of the day, App0 ... App204, then three of the day before: those are
    // the newest in list order but outside the period, so they take none of the 200 rows.
    std::vector<entry> history;
    const instant eight = parsed("2025-03-05T08:00:00+01:00");
    for (int i = 0; i < 205; ++i) {
        // The times given here are replaced just below; the call serves to fill in the other
        // fields, such as kind and task.
        history.push_back(span({"2025-03-05T08:00:00+01:00", "2025-03-05T08:01:00+01:00"}));
        history.back().Start = eight + minutes(i);
        history.back().End = eight + minutes(i + 1);
        history.back().App = "App" + std::to_string(i);
    }
    // If the limit were applied before the period, these three would use up places, and only 197
    // rows would be left, ending at App8.
    for (int i = 0; i < 3; ++i) {
        history.push_back(span({"2025-03-04T08:00:00+01:00", "2025-03-04T09:00:00+01:00"}));
    }
    const lines got = reportLines(spanView(history, std::nullopt), period::day, 0, reportView::activity,
                                  clockReading("2025-03-05T18:00:00+01:00"));
    // Three header lines and the heading, then the rows up to the limit.
    ASSERT_EQ(got.size(), 4u + 200u);
    // App204 starts 204 minutes after 08:00, at 11:24. Of 205 spans the five oldest, App0 to App4,
    // fall away, so the last row is App5 at 08:05.
    EXPECT_EQ(got[4], "Mar 05 11:24:00    00:01:00    Active    General tracking    App204");
    EXPECT_EQ(got.back(), "Mar 05 08:05:00    00:01:00    Active    General tracking    App5");
}

TEST(SummaryRows, LongestFirstThenNamesInByteOrder) {
    // Names of equal time compare byte by byte: Z (0x5A) comes before a (0x61), and the first byte
    // of the accented letter (0xC3) after both, since std::string compares chars as unsigned. The
    // literal is split after \x89 because the c of "clair" is a hex digit and would be read as
    // part of the escape. 59,999 ms shows as 59 seconds.
    struct {
        const char* label;
        // A map, so a name appears once and the order in which a case lists its names has no
        // effect on the result.
        std::map<std::string, duration> totals;
        lines expected;
    } cases[] = {
        {"empty", {}, {"No tracked activity in this period."}},
        {"longer time first", {{"a", minutes(1)}, {"b", minutes(2)}}, {"00:02:00    b", "00:01:00    a"}},
        {"ties: upper case before lower case, ASCII before UTF-8",
         {{"\xC3\x89" "clair", minutes(5)}, {"alpha", minutes(5)}, {"Zeta", minutes(5)}, {"zeta", minutes(9)}},
         {"00:09:00    zeta", "00:05:00    Zeta", "00:05:00    alpha", "00:05:00    \xC3\x89" "clair"}},
        {"an empty name", {{"", minutes(3)}}, {"00:03:00    "}},
        {"fractions are cut, not rounded", {{"x", std::chrono::milliseconds(59'999)}}, {"00:00:59    x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summaryRows(c.totals), c.expected) << c.label;
    }
}

TEST(JoinLines, SeparatesWithoutATrailingLineEnd) {
    EXPECT_EQ(joinLines({}, "\r\n"), "");
    EXPECT_EQ(joinLines({"only"}, "\r\n"), "only");
    // An empty line in the middle is kept and shows as two line ends in a row.
    EXPECT_EQ(joinLines({"a", "", "b"}, "\r\n"), "a\r\n\r\nb");
    // To end the text with a line end, the list needs an empty last line: the separator goes
    // before it and nothing after it.
    EXPECT_EQ(joinLines({"header", ""}, "\r\n"), "header\r\n");
}

}  // namespace
}  // namespace lumbrel
