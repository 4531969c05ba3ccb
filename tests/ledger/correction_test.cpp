/*
 * Checks corrections to recorded time: a range is counted as a task, General, Paused, Idle or
 * Away, or is removed, and the closed spans are cut and rewritten to match. Tests build a ledger
 * from short clock texts, call correct and compare the spans turned back into text. The record
 * that correct returns goes to undoCorrection, which must restore the list. Descriptions are
 * worked out from the spans as they stand, so they are asked for before the correction is made.
 * Later tests check that totals, searches, the encoder's kept text and the correction log follow
 * the changes.
 */
#include "ledger/correction.h"
#include "ledger/correction_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ledger/history/history_codec.h"
#include "ledger/periods.h"
#include "ledger/running_totals.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using std::chrono::hours;
using timeline::at;
using timeline::clockText;

// The two ids match the order in which withTasks adds the tasks. Adding another task ahead of them
// there would shift the ids and break the expected labels.
constexpr std::int64_t writeReport = 1;
constexpr std::int64_t email = 2;

// A closed span as the history file gives it back (no monotonic readings). Times are "hh:mm" on
// the test day; "+1 hh:mm" is the day after.
instant when(std::string_view text) {
    // The three characters "+1 " are cut off before the clock is read, and 24 hours are added
    // afterwards: "+1 00:30" becomes "00:30", then "00:30:00", then that time one day on.
    const bool nextDay = text.starts_with("+1 ");
    std::string clock(nextDay ? text.substr(3) : text);
    // A clock of five characters has no seconds and gets ":00"; a longer one such as "10:14:05"
    // goes through unchanged.
    if (clock.size() == 5) {
        clock += ":00";
    }
    return timeline::wallOnly(nextDay ? at(clock) + hours(24) : at(clock));
}

// An entry carries the task's name beside its id, so both are filled in here. The default id 0
// leaves the name empty, and text() prints such a span as "General tracking".
entry span(const char* start, const char* end, spanKind kind, std::int64_t taskId = 0, const char* app = "") {
    entry e;
    e.Start = when(start);
    e.End = when(end);
    e.Kind = kind;
    e.TaskID = taskId;
    e.TaskName = taskId == writeReport ? "Write report" : taskId == email ? "Email" : "";
    e.App = app;
    return e;
}

// The application defaults to "code", so the end of a printed line shows whether a correction kept
// or dropped it.
entry active(const char* start, const char* end, std::int64_t taskId = 0, const char* app = "code") {
    return span(start, end, spanKind::active, taskId, app);
}

// "09:00-09:20 Active Email code": times (with the day when not the test day), kind, label, app.
std::string text(const entry& e) {
    const auto time = [](const instant& t) {
        // The day is counted from the test day, and the same number of days is taken off again
        // before the clock is printed. Half past midnight on the following day gives day 1 and
        // prints as "+1 00:30".
        const std::int64_t day = floorDiv(t.unixSeconds - timeline::testDay, 86400);
        // Five characters keep hours and minutes and drop the seconds, so instants within the same
        // minute print alike. The spans compared through this text begin and end on whole minutes.
        const std::string clock = clockText(timeline::wallOnly(t) - hours(24 * day)).substr(0, 5);
        return day == 0 ? clock : "+" + std::to_string(day) + " " + clock;
    };
    std::string out = time(e.Start) + "-" + time(e.End) + " " + std::string(kindText(e.Kind)) + " " + std::string(label(e));
    // A span without an application ends at its label, with no trailing space, so a dropped
    // application shows up as a difference in the comparison.
    return e.App.empty() ? out : out + " " + e.App.str();
}

// The lines come in list order and are not sorted by time, which lets a test see that a correction
// left the order of the spans alone.
std::vector<std::string> texts(const ledger& l) {
    std::vector<std::string> out;
    for (const entry& e : l.History) {
        out.push_back(text(e));
    }
    return out;
}

// Spans go straight into History, without start or sample, so they lie in the order given, even
// when that is not time order, and no span is open. Both tasks are added whether or not a span
// uses them, because a correction to a task is refused when its id does not exist.
ledger withTasks(std::vector<entry> spans) {
    ledger l;
    EXPECT_TRUE(l.addTask("Write report", false).ok());
    EXPECT_TRUE(l.addTask("Email", true).ok());
    for (const entry& e : spans) {
        l.History.push_back(e);
    }
    return l;
}

// Later than every range of these tests: nothing is cut off as not yet happened.
const instant longAfter = timeline::wallOnly(at("00:00:00") + hours(24 * 7));

// Of these targets just the task one carries an id. General is a choice of its own and cannot be
// asked for as task 0, which correct refuses.
const correctionTarget toReport{correctAs::task, writeReport};
const correctionTarget toGeneral{correctAs::general};
const correctionTarget toPaused{correctAs::paused};
const correctionTarget toIdle{correctAs::idle};
const correctionTarget toAway{correctAs::away};
const correctionTarget toRemove{correctAs::remove};

// One row of the table: the history in list order, the range in the form when() reads, and the
// lines text() must give once the range is corrected.
struct correctionCase {
    const char* label;
    std::vector<entry> history;
    const char* from;
    const char* to;
    correctionTarget target;
    std::vector<std::string> expected;
};

// Spans are cut where the range begins and ends, and the pieces between take the new kind and task
// or disappear. In the rows that count time as a task or General, recorded spans cover the whole
// range, so no untracked time is added; rows whose range reaches into a gap use Remove.
TEST(Correction, ChangesOnlyThePiecesInsideTheRange) {
    const correctionCase cases[] = {
        // 09:00                                          10:00
        // [Active General code----------------------------)
        //            from 09:20 [=== Write report ===) 09:40
        {"inside one span",
         {active("09:00", "10:00")},
         "09:20",
         "09:40",
         toReport,
         {"09:00-09:20 Active General tracking code", "09:20-09:40 Active Write report code",
          "09:40-10:00 Active General tracking code"}},
        // 09:00      09:30    09:45     10:00      10:30
        // [Active A--)[Idle---)[Away----)[Active B--)
        //     09:15 [================================) 10:15
        {"over many spans: the application stays where the piece was Active, and only there",
         {active("09:00", "09:30", email, "mail"), span("09:30", "09:45", spanKind::idle, email),
          span("09:45", "10:00", spanKind::away, email), active("10:00", "10:30", email, "word")},
         "09:15",
         "10:15",
         toReport,
         {"09:00-09:15 Active Email mail", "09:15-09:30 Active Write report mail", "09:30-09:45 Active Write report",
          "09:45-10:00 Active Write report", "10:00-10:15 Active Write report word", "10:15-10:30 Active Email word"}},
        // day 1 23:00        day 2 00:00 ... 08:00          day 2 09:00
        // [Active---------------)[Away--------------)[Active----)
        //   from day 2 00:00 [===========================) to day 3 00:00
        {"over a day: the span before midnight keeps its evening",
         {active("22:00", "+1 00:30", email), span("+1 00:30", "+1 08:00", spanKind::away, email),
          active("+1 08:00", "+1 09:00", email)},
         "+1 00:00",
         "+1 09:00",
         toAway,
         {"22:00-+1 00:00 Active Email code", "+1 00:00-+1 00:30 Away Email", "+1 00:30-+1 08:00 Away Email",
          "+1 08:00-+1 09:00 Away Email"}},
        // [Active----)[Active----)[Active----)
        // 09:00      09:10      09:20      09:30
        //            [==========) exactly the middle span: nothing is cut
        {"at span edges: a range on a span's own ends cuts nothing, and its neighbours stay as they are",
         {active("09:00", "09:10"), active("09:10", "09:20", 0, "mail"), active("09:20", "09:30")},
         "09:10",
         "09:20",
         toReport,
         {"09:00-09:10 Active General tracking code", "09:10-09:20 Active Write report mail",
          "09:20-09:30 Active General tracking code"}},
        {"Paused keeps the task and drops the application",
         {active("09:00", "10:00", email, "mail")},
         "09:00",
         "09:30",
         toPaused,
         {"09:00-09:30 Paused Email", "09:30-10:00 Active Email mail"}},
        {"Idle keeps the task and drops the application",
         {active("09:00", "10:00", email, "mail")},
         "09:30",
         "10:00",
         toIdle,
         {"09:00-09:30 Active Email mail", "09:30-10:00 Idle Email"}},
        {"general tracking: Active time of no task, Away time becomes Active without an application",
         {active("09:00", "09:30", email, "mail"), span("09:30", "10:00", spanKind::away, email)},
         "09:00",
         "10:00",
         toGeneral,
         {"09:00-09:30 Active General tracking mail", "09:30-10:00 Active General tracking"}},
        // [Active---------)[Idle-----)[Active----)
        // 09:00     09:20 [===========) 09:50
        {"remove drops the pieces inside, and the pieces around are not joined",
         {active("09:00", "09:30"), span("09:30", "09:40", spanKind::idle), active("09:40", "10:00")},
         "09:20",
         "09:50",
         toRemove,
         {"09:00-09:20 Active General tracking code", "09:50-10:00 Active General tracking code"}},
        {"remove of everything leaves no span",
         {active("09:00", "09:30"), active("09:30", "10:00")},
         "08:00",
         "11:00",
         toRemove,
         {}},
        {"a range in a gap between sessions changes nothing",
         {active("09:00", "09:30"), active("11:00", "12:00")},
         "09:30",
         "11:00",
         toRemove,
         {"09:00-09:30 Active General tracking code", "11:00-12:00 Active General tracking code"}},
        // spans in the list out of time order (a clock set back): each is corrected where it lies
        {"spans out of time order keep their order",
         {active("10:00", "11:00"), active("09:00", "10:00"), active("11:00", "12:00")},
         "09:30",
         "10:30",
         toReport,
         {"10:00-10:30 Active Write report code", "10:30-11:00 Active General tracking code",
          "09:00-09:30 Active General tracking code", "09:30-10:00 Active Write report code",
          "11:00-12:00 Active General tracking code"}},
    };
    for (const correctionCase& c : cases) {
        ledger l = withTasks(c.history);
        const auto undo = correct(l, when(c.from), when(c.to), c.target, longAfter);
        // The error text is read just when the assertion fails, so err() is not called on a result
        // that holds an undo record.
        ASSERT_TRUE(undo) << c.label << ": " << undo.err().text;
        EXPECT_EQ(texts(l), c.expected) << c.label;
        // Undo has to join what was cut as well as restore kinds and tasks: the three pieces of
        // 09:00-10:00 must be one span again, since the lists are compared line by line.
        undoCorrection(l, undo.value());
        // The expected list is built anew from the row, because l itself has been corrected in the
        // meantime.
        ledger original = withTasks(c.history);
        EXPECT_EQ(texts(l), texts(original)) << c.label << ", undone";
    }
}

// A refusal has to come before any change to the list, and correct and describeCorrection must
// refuse with the same words. Task 9 was not added by withTasks, and 0 is the id that spans
// without a task carry.
TEST(Correction, RefusesAndChangesNothing) {
    const struct {
        const char* label;
        const char* from;
        const char* to;
        correctionTarget target;
        const char* message;
    } cases[] = {
        {"a reversed range", "09:40", "09:20", toReport, "The range ends before it begins."},
        {"an empty range", "09:20", "09:20", toReport, "The range is empty: From and To are the same."},
        {"a task that does not exist", "09:20", "09:40", {correctAs::task, 9}, "There is no such task to count the time as."},
        {"no task at all", "09:20", "09:40", {correctAs::task, 0}, "There is no such task to count the time as."},
    };
    for (const auto& c : cases) {
        // The one span covers all the ranges in the table, so a refusal comes from the range or
        // the target and not from a lack of recorded time.
        ledger l = withTasks({active("09:00", "10:00")});
        const auto undo = correct(l, when(c.from), when(c.to), c.target, longAfter);
        ASSERT_FALSE(undo) << c.label;
        EXPECT_EQ(undo.err().text, c.message) << c.label;
        const auto described = describeCorrection(l, when(c.from), when(c.to), c.target, longAfter);
        ASSERT_FALSE(described) << c.label;
        EXPECT_EQ(described.err().text, c.message) << c.label;
        EXPECT_EQ(texts(l), std::vector<std::string>{"09:00-10:00 Active General tracking code"}) << c.label;
        // The edit count catches a list that was rewritten with equal contents, which the
        // comparison of texts would miss. Filling the ledger with push_back does not count as an
        // edit.
        EXPECT_EQ(l.History.edits(), 0U) << c.label;
    }
}

// Counted as a task or General, the time of the range where nothing was recorded becomes Active
// time with no application, in time order among the spans; the recorded spans change as ever.
TEST(Correction, UntrackedTimeCountsAsTheTaskOrGeneral) {
    // The field now limits how far untracked time is filled in. With a range of 09:00 to 12:00, a
    // span up to 09:30 and now at 10:15, the added span is 09:30-10:15, which the description
    // gives as 0:45:00.
    const struct {
        const char* label;
        std::vector<entry> history;
        const char* from;
        const char* to;
        correctionTarget target;
        const char* now;
        std::vector<std::string> expected;
        const char* description;
    } cases[] = {
        // 09:00    09:30          11:00      12:00
        // [Active--)              [Active----)
        //       09:45 [=======) 10:30
        {"a forgotten stretch between sessions goes between them",
         {active("09:00", "09:30"), active("11:00", "12:00")},
         "09:45",
         "10:30",
         toReport,
         "+1 00:00",
         {"09:00-09:30 Active General tracking code", "09:45-10:30 Active Write report",
          "11:00-12:00 Active General tracking code"},
         "0:45:00 of untracked time becomes Write report"},
        //       09:00     09:30     10:00    10:30
        //       [Active A-)         [Idle A--)
        // 08:30 [=====================================) 11:00
        {"the gaps before, between and after recorded spans are filled, the spans corrected",
         {active("09:00", "09:30", email, "mail"), span("10:00", "10:30", spanKind::idle, email)},
         "08:30",
         "11:00",
         toReport,
         "+1 00:00",
         {"08:30-09:00 Active Write report", "09:00-09:30 Active Write report mail", "09:30-10:00 Active Write report",
          "10:00-10:30 Active Write report", "10:30-11:00 Active Write report"},
         "0:30:00 of Active time and 0:30:00 of Idle time in 2 spans plus 1:30:00 of untracked time becomes Write report"},
        {"before every span and after every span",
         {active("09:00", "09:30", email, "mail")},
         "07:00",
         "08:00",
         toGeneral,
         "+1 00:00",
         {"07:00-08:00 Active General tracking", "09:00-09:30 Active Email mail"},
         "1:00:00 of untracked time becomes General tracking"},
        {"after the last span",
         {active("09:00", "09:30", email, "mail")},
         "12:00",
         "+1 01:00",
         toGeneral,
         "+1 02:00",
         {"09:00-09:30 Active Email mail", "12:00-+1 01:00 Active General tracking"},
         "13:00:00 of untracked time becomes General tracking"},
        {"an empty history",
         {},
         "09:00",
         "09:10",
         toReport,
         "+1 00:00",
         {"09:00-09:10 Active Write report"},
         "0:10:00 of untracked time becomes Write report"},
        // time that has not happened yet is not counted
        {"up to now and no further",
         {active("09:00", "09:30")},
         "09:00",
         "12:00",
         toReport,
         "10:15",
         {"09:00-09:30 Active Write report code", "09:30-10:15 Active Write report"},
         "0:30:00 of Active time in 1 span plus 0:45:00 of untracked time becomes Write report"},
        {"a range wholly after now adds nothing",
         {active("09:00", "09:30")},
         "11:00",
         "12:00",
         toReport,
         "10:15",
         {"09:00-09:30 Active General tracking code"},
         "Nothing is tracked in that range."},
        {"Idle, Away, Paused and Remove leave untracked time alone",
         {active("09:00", "09:30"), active("10:00", "10:30")},
         "08:30",
         "11:00",
         toIdle,
         "+1 00:00",
         {"09:00-09:30 Idle General tracking", "10:00-10:30 Idle General tracking"},
         "1:00:00 of Active time in 2 spans becomes Idle"},
        {"nor does Remove add what it removes",
         {},
         "08:30",
         "11:00",
         toRemove,
         "+1 00:00",
         {},
         "Nothing is tracked in that range."},
    };
    for (const auto& c : cases) {
        ledger l = withTasks(c.history);
        // The description is taken first: once the range is corrected, the time that was untracked
        // lies in recorded spans and would be described as Active time.
        const auto described = describeCorrection(l, when(c.from), when(c.to), c.target, when(c.now));
        ASSERT_TRUE(described) << c.label;
        EXPECT_EQ(described.value(), c.description) << c.label;
        const auto undo = correct(l, when(c.from), when(c.to), c.target, when(c.now));
        ASSERT_TRUE(undo) << c.label << ": " << undo.err().text;
        EXPECT_EQ(texts(l), c.expected) << c.label;
        // The searches by time order find the added spans as a scan of the list does.
        const activeIdle scanned = totals(spanView(std::vector<entry>(l.History.begin(), l.History.end()), std::nullopt),
                                          when("00:00"), when("+1 12:00"), -1);
        // The window from 00:00 to 12:00 on the next day holds the spans of all rows in full; the
        // latest of them ends at 01:00 on the next day.
        const activeIdle searched = totals(l.entries(), when("00:00"), when("+1 12:00"), -1);
        EXPECT_EQ(searched.active, scanned.active) << c.label;
        // Undo must also take out the spans that were added for untracked time, down to an empty
        // list in the row that began with an empty history.
        undoCorrection(l, undo.value());
        EXPECT_EQ(texts(l), texts(withTasks(c.history))) << c.label << ", undone";
    }
}

// The tracker's own spans carry monotonic readings; the open span is still being recorded.
//
// 09:00 (mono)     09:30       10:00 open span ...
// [Active code-----)[Idle------)[Active code-- open
//        09:15 [======================================) 10:30
TEST(Correction, ARangeThatReachesTheOpenSpanStopsAtItsStart) {
    // The open span lies in Current and not in History, so texts() does not show it and its ends
    // are checked separately. The steps build on each other: the removal first leaves 09:00-09:15
    // alone in the list, and the last correction then fills the time around it.
    ledger l = withTasks({});
    l.History.push_back(timeline::span(kind::active, "code", "09:00:00", "09:30:00"));
    l.History.push_back(timeline::span(kind::idle, "", "09:30:00", "10:00:00"));
    // Current is set by hand, as if the tracker had recorded it up to 10:40, so the range's end at
    // 10:30 falls inside it.
    l.Current = timeline::span(kind::active, "code", "10:00:00", "10:40:00");
    l.SessionStart = at("09:00:00");

    // From 09:15 to 10:30 there are 15 minutes of the Active span and 30 of the Idle one. The last
    // half hour belongs to the open span and is not counted.
    EXPECT_EQ(describeCorrection(l, when("09:15"), when("10:30"), toRemove, longAfter).value(),
              "0:15:00 of Active time and 0:30:00 of Idle time in 2 spans is removed");
    ASSERT_TRUE(correct(l, when("09:15"), when("10:30"), toRemove, longAfter));
    EXPECT_EQ(texts(l), std::vector<std::string>{"09:00-09:15 Active General tracking code"});
    // Both ends of the open span stay as they were, although the range reached half an hour into
    // it.
    EXPECT_EQ(l.Current->Start, at("10:00:00"));
    EXPECT_EQ(l.Current->End, at("10:40:00"));

    // Within the open span alone there is nothing to correct.
    EXPECT_EQ(describeCorrection(l, when("10:10"), when("10:20"), toRemove, longAfter).value(), "Nothing is tracked in that range.");
    // A range that finds nothing to change is not an error: correct succeeds and still returns a
    // record.
    const auto none = correct(l, when("10:10"), when("10:20"), toRemove, longAfter);
    ASSERT_TRUE(none);
    EXPECT_EQ(texts(l), std::vector<std::string>{"09:00-09:15 Active General tracking code"});
    // The one edit is the removal above; the correction that found nothing adds none, so whatever
    // follows the edit count has no reason to work anything out again.
    EXPECT_EQ(l.History.edits(), 1U);

    // Untracked time before the session counts up to the open span's start, not into it.
    EXPECT_EQ(describeCorrection(l, when("08:00"), when("10:30"), toGeneral, longAfter).value(),
              "0:15:00 of Active time in 1 span plus 1:45:00 of untracked time becomes General tracking");
    // The time removed earlier now counts as untracked. The hour from 08:00 to 09:00 and the 45
    // minutes from 09:15 to 10:00 make the 1:45:00 described, and the filling stops where the open
    // span starts.
    ASSERT_TRUE(correct(l, when("08:00"), when("10:30"), toGeneral, longAfter));
    EXPECT_EQ(texts(l), (std::vector<std::string>{"08:00-09:00 Active General tracking", "09:00-09:15 Active General tracking code",
                                                  "09:15-10:00 Active General tracking"}));
    EXPECT_EQ(l.Current->Start, at("10:00:00"));
}

TEST(Correction, DescribesWhatWillChange) {
    // The ledger is const, so describing cannot change it. The Active spans last 40:00 and 29:05,
    // the Idle one 5:00, the Away one 5:55 and the Paused one 10:00.
    const ledger l = withTasks({active("09:00", "09:40"), span("09:40", "09:45", spanKind::idle),
                                active("09:45", "10:14:05"), span("10:14:05", "10:20", spanKind::away),
                                span("10:20", "10:30", spanKind::paused)});
    // Kinds with no time in the range are left out of the sentence. From 09:30 to 11:00 the first
    // span gives 10:00 and the third 29:05, together 0:39:05 of Active time, and the half hour
    // after 10:30 is untracked. The same empty hour from 11:00 counts for a task but not for Idle,
    // which does not fill gaps.
    const struct {
        const char* label;
        const char* from;
        const char* to;
        correctionTarget target;
        const char* expected;
    } cases[] = {
        {"one kind", "09:00", "09:40", toReport, "0:40:00 of Active time in 1 span becomes Write report"},
        {"Active time over several spans", "09:00", "10:14:05", {correctAs::task, email},
         "1:09:05 of Active time and 0:05:00 of Idle time in 3 spans becomes Email"},
        {"every kind", "09:30", "11:00", toGeneral,
         "0:39:05 of Active time, 0:05:00 of Idle time, 0:05:55 of Away time and 0:10:00 of Paused time in 5 spans "
         "plus 0:30:00 of untracked time becomes General tracking"},
        {"untracked time alone", "11:00", "12:00", toReport, "1:00:00 of untracked time becomes Write report"},
        {"to a kind", "10:20", "10:25", toAway, "0:05:00 of Paused time in 1 span becomes Away"},
        {"nothing there", "11:00", "12:00", toIdle, "Nothing is tracked in that range."},
    };
    for (const auto& c : cases) {
        const auto described = describeCorrection(l, when(c.from), when(c.to), c.target, longAfter);
        ASSERT_TRUE(described) << c.label;
        EXPECT_EQ(described.value(), c.expected) << c.label;
    }
}

// What an undo takes back, said in the words of the choice that was made.
TEST(Correction, DescribesWhatAnUndoTakesBack) {
    // The ledger holds the spans as they are without the correction. The sentence is made from
    // them, the range and the target, and no undo record is passed in.
    const ledger l = withTasks({active("09:00", "09:40"), span("09:40", "09:45", spanKind::idle),
                                span("09:45", "10:00", spanKind::away)});
    // From 09:30 to 10:30 counted as General there are 10 minutes of Active, 5 of Idle and 15 of
    // Away time, then 30 untracked minutes after the last span. A removal is worded differently
    // from the other choices, and a range that changed nothing has a sentence of its own.
    const struct {
        const char* label;
        const char* from;
        const char* to;
        correctionTarget target;
        const char* expected;
    } cases[] = {
        {"a task", "09:00", "09:45", {correctAs::task, email}, "Took back: Email for 0:40:00 of Active and 0:05:00 of Idle time."},
        {"General with untracked time", "09:30", "10:30", toGeneral,
         "Took back: General tracking for 0:10:00 of Active, 0:05:00 of Idle, 0:15:00 of Away and 0:30:00 of untracked time."},
        {"a kind", "09:40", "09:45", toAway, "Took back: Away for 0:05:00 of Idle time."},
        {"a removal", "09:45", "10:00", toRemove, "Took back: the removal of 0:15:00 of Away time."},
        {"nothing", "11:00", "12:00", toIdle, "Took back a correction that changed nothing."},
    };
    for (const auto& c : cases) {
        const auto said = describeTakingBack(l, when(c.from), when(c.to), c.target, longAfter);
        ASSERT_TRUE(said) << c.label;
        EXPECT_EQ(said.value(), c.expected) << c.label;
    }
    // A reversed range is refused here too, instead of being described as a correction that
    // changed nothing.
    EXPECT_FALSE(describeTakingBack(l, when("10:00"), when("09:00"), toIdle, longAfter));
}

// Two spans of three centuries each (a history from elsewhere may hold any dates): each lasts
// longer than a duration holds, and their sum longer still.
TEST(Correction, DescribesSpansLongerThanADurationHolds) {
    const auto utc = [](std::int64_t unixSeconds) { return instant::utc(unixSeconds); };
    // The clock times are placeholders that the next lines overwrite; active() is called for the
    // kind and the application.
    entry first = active("09:00", "10:00");
    first.Start = utc(-11676096000);  // 1600-01-01
    first.End = utc(-2208988800);     // 1900-01-01
    entry second = first;
    second.Start = first.End;
    // Both spans last 9,467,107,200 seconds, more than the roughly 9,223,372,036 that a signed
    // 64-bit count of nanoseconds can hold. Together they make 18,934,214,400 seconds, which is
    // 5,259,504 hours.
    second.End = utc(7258118400);  // 2200-01-01
    const ledger l = withTasks({first, second});
    // The last argument lies after the end of the second span, so no part of the range counts as
    // not yet happened.
    const auto described = describeCorrection(l, utc(-11676096000), utc(7258118400), toGeneral, utc(7300000000));
    ASSERT_TRUE(described) << described.err().text;
    EXPECT_EQ(described.value(), "5259504:00:00 of Active time in 2 spans becomes General tracking");
}

// Undo goes newest first, also after the tracker appended spans meanwhile.
TEST(Correction, UndoPutsBackEachCorrectionNewestFirst) {
    // The first correction cuts the Active span at 09:10 and 09:50. The second removes 09:30 to
    // 10:15, which takes away part of what the first one wrote, so the first can be undone just
    // when the second is out of the way.
    ledger l = withTasks({active("09:00", "10:00"), span("10:00", "10:30", spanKind::idle)});
    const std::vector<std::string> original = texts(l);
    const auto first = correct(l, when("09:10"), when("09:50"), toReport, longAfter);
    ASSERT_TRUE(first);
    const std::vector<std::string> afterFirst = texts(l);
    const auto second = correct(l, when("09:30"), when("10:15"), toRemove, longAfter);
    ASSERT_TRUE(second);
    // The appended span stands for the tracker going on between a correction and its undo. It must
    // stay at the end of the list through both undos.
    l.History.push_back(active("11:00", "11:30"));

    undoCorrection(l, second.value());
    std::vector<std::string> expected = afterFirst;
    expected.push_back("11:00-11:30 Active General tracking code");
    EXPECT_EQ(texts(l), expected);
    undoCorrection(l, first.value());
    expected = original;
    expected.push_back("11:00-11:30 Active General tracking code");
    EXPECT_EQ(texts(l), expected);
}

// What was derived from the spans before a correction follows it: the figures shown every second
// and the time order that searches use. A correction on a span's own ends changes no instant.
TEST(Correction, TotalsAndSearchesFollowTheCorrection) {
    ledger l = withTasks({active("09:00", "10:00", email), active("10:00", "11:00", email)});
    const instant dayStart = when("00:00");
    const instant dayEnd = when("+1 00:00");
    // One object serves all the calls below, because the test is about figures kept from an
    // earlier call. A new object each time would have nothing out of date to show.
    runningTotals running;
    EXPECT_EQ(running.period(l.entries(), dayStart, dayEnd, email).active, hours(2));
    // The range matches the second span exactly, so its kind changes while the number of spans and
    // their instants stay the same. The kept totals must notice that too. Idle time keeps its
    // task, so the hour moves from active to idle in the totals for Email.
    ASSERT_TRUE(correct(l, when("10:00"), when("11:00"), toIdle, longAfter));
    EXPECT_EQ(running.period(l.entries(), dayStart, dayEnd, email).active, hours(1));
    EXPECT_EQ(running.period(l.entries(), dayStart, dayEnd, email).idle, hours(1));

    // This correction does cut: the first span becomes Active 09:00-09:15, Idle 09:15-09:45 and
    // Active 09:45-10:00. From 09:30 to 10:30 that gives 15 minutes of Idle time before 10:00 and
    // 30 after it, the 45 expected below, and 30 minutes of Active time are left in the day.
    ASSERT_TRUE(correct(l, when("09:15"), when("09:45"), toIdle, longAfter));
    const activeIdle scanned = totals(spanView(std::vector<entry>(l.History.begin(), l.History.end()), std::nullopt),
                                      when("09:30"), when("10:30"), email);
    const activeIdle searched = totals(l.entries(), when("09:30"), when("10:30"), email);
    EXPECT_EQ(searched.idle, scanned.idle);
    EXPECT_EQ(searched.idle, std::chrono::minutes(45));
    EXPECT_EQ(running.period(l.entries(), dayStart, dayEnd, email).active, std::chrono::minutes(30));
}

// The encoder that keeps its text between saves encodes a corrected history afresh.
TEST(Correction, TheKeptTextFollowsTheCorrection) {
    ledger l = withTasks({active("09:00", "10:00"), active("10:00", "11:00", email)});
    historyEncoder encoder;
    // The first call gives the encoder a text to keep, and without it the later calls would have
    // nothing to reuse. encodeHistory, which is handed just the ledger, is the reference
    // throughout.
    ASSERT_EQ(encoder.encode(l), encodeHistory(l));
    ASSERT_TRUE(correct(l, when("10:00"), when("10:30"), toAway, longAfter));
    EXPECT_EQ(encoder.encode(l), encodeHistory(l));
    // The second correction touches an earlier span than the first one did, so text kept from
    // before the first change is out of date as well.
    ASSERT_TRUE(correct(l, when("09:00"), when("09:30"), toRemove, longAfter));
    EXPECT_EQ(encoder.encode(l), encodeHistory(l));
}

// The run's log: each correction undone newest first, then nothing more; refusals are not kept.
TEST(Correction, TheRunsLogUndoesNewestFirst) {
    // The log holds the undo records that the other tests pass around by hand. The second range
    // overlaps the first, so taking them back in the wrong order would show in the texts.
    ledger l = withTasks({active("09:00", "10:00")});
    correctionLog log;
    EXPECT_FALSE(log.canUndo());
    ASSERT_TRUE(log.apply(l, when("09:00"), when("09:30"), toAway, longAfter).ok());
    ASSERT_TRUE(log.apply(l, when("09:15"), when("09:45"), toReport, longAfter).ok());
    // The reversed range is refused after two accepted corrections. If it were kept, the undo that
    // follows would meet it first and leave the 09:15 correction in place.
    EXPECT_FALSE(log.apply(l, when("09:45"), when("09:15"), toReport, longAfter).ok());
    // The Away correction dropped the application, so 09:15-09:30 has none when it becomes Active
    // again, while 09:30-09:45 was still Active and keeps "code".
    EXPECT_EQ(texts(l), (std::vector<std::string>{"09:00-09:15 Away General tracking", "09:15-09:30 Active Write report",
                                                  "09:30-09:45 Active Write report code", "09:45-10:00 Active General tracking code"}));
    ASSERT_TRUE(log.undoNewest(l));
    EXPECT_EQ(texts(l), (std::vector<std::string>{"09:00-09:30 Away General tracking", "09:30-10:00 Active General tracking code"}));
    ASSERT_TRUE(log.undoNewest(l));
    EXPECT_EQ(texts(l), std::vector<std::string>{"09:00-10:00 Active General tracking code"});
    EXPECT_FALSE(log.canUndo());
    // Undoing with an empty log returns false, so a caller need not ask canUndo first.
    EXPECT_FALSE(log.undoNewest(l));

    std::vector<std::string> labels;
    for (const correctionChoice& c : correctionChoices(l)) {
        labels.push_back(c.label);
    }
    // The tasks come first, in the order they were added, followed by the fixed choices. The
    // choice is labelled "General", while the descriptions say "General tracking".
    EXPECT_EQ(labels, (std::vector<std::string>{"Write report", "Email", "General", "Paused", "Idle", "Away", "Remove"}));
}

// Hours are written without padding and are not turned into days, while minutes and seconds have
// two digits. 4445 seconds are 1 hour (3600), 14 minutes (840) and 5 seconds.
TEST(Correction, HoursMinutesSeconds) {
    EXPECT_EQ(hoursMinutesSeconds(std::chrono::seconds(4445)), "1:14:05");
    EXPECT_EQ(hoursMinutesSeconds(std::chrono::seconds(59)), "0:00:59");
    EXPECT_EQ(hoursMinutesSeconds(hours(100)), "100:00:00");
}

}  // namespace
}  // namespace lumbrel
