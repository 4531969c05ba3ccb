// Periods, overlaps and totals: calendar bounds across daylight-saving changes, clipping, sums.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ledger/periods.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/test_spans.h"

namespace lumbrel {
namespace {

using namespace testing;

TEST(PeriodBounds, DaysWeeksAndMonthsInTheLocalZone) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Berlin changes on 2025-03-30 (23-hour day) and 2025-10-26 (25 hours); New York on
    // 2025-03-09 and 2025-11-02. All four are Sundays.
    struct {
        const char* zone;
        // Two rows cast 7 and -1 to this type; such values must be treated as a day, not rejected.
        period kind;
        const char* at;
        // Counts whole periods from the one that holds `at`, not a fixed number of hours: -1 from
        // 2025-03-31 08:00 in Berlin gives all of 03-30, although that day has only 23 hours. For
        // months, -1 from March 31 must give February, not a day that February lacks.
        std::int64_t offset;
        const char* start;
        const char* end;
        // Elapsed hours, not wall-clock hours. March in Berlin has 31 * 24 = 744 hours less the
        // one skipped, so 743; October has one repeated, so 745.
        int hoursLong;
    } cases[] = {
        {berlin, period::day, "2025-03-30T12:00:00+02:00", 0, "2025-03-30T00:00:00+01:00", "2025-03-31T00:00:00+02:00", 23},
        {berlin, period::day, "2025-10-26T12:00:00+01:00", 0, "2025-10-26T00:00:00+02:00", "2025-10-27T00:00:00+01:00", 25},
        {berlin, period::day, "2025-03-31T08:00:00+02:00", -1, "2025-03-30T00:00:00+01:00", "2025-03-31T00:00:00+02:00", 23},
        {berlin, period::day, "2024-03-01T10:00:00+01:00", -1, "2024-02-29T00:00:00+01:00", "2024-03-01T00:00:00+01:00", 24},
        {berlin, period::day, "2025-03-01T10:00:00+01:00", -1, "2025-02-28T00:00:00+01:00", "2025-03-01T00:00:00+01:00", 24},
        {berlin, period::day, "2025-03-05T00:00:00+01:00", 0, "2025-03-05T00:00:00+01:00", "2025-03-06T00:00:00+01:00", 24},
        {berlin, period::day, "2025-03-05T23:59:59.999999999+01:00", 0, "2025-03-05T00:00:00+01:00", "2025-03-06T00:00:00+01:00", 24},
        {berlin, period::day, "2025-12-31T15:00:00+01:00", 1, "2026-01-01T00:00:00+01:00", "2026-01-02T00:00:00+01:00", 24},
        {berlin, period::day, "2025-04-05T15:00:00+02:00", -7, "2025-03-29T00:00:00+01:00", "2025-03-30T00:00:00+01:00", 24},
        {berlin, static_cast<period>(7), "2025-03-05T12:00:00+01:00", 0, "2025-03-05T00:00:00+01:00", "2025-03-06T00:00:00+01:00", 24},
        {berlin, static_cast<period>(-1), "2025-03-05T12:00:00+01:00", 0, "2025-03-05T00:00:00+01:00", "2025-03-06T00:00:00+01:00", 24},
        {berlin, period::week, "2025-03-24T00:00:00+01:00", 0, "2025-03-24T00:00:00+01:00", "2025-03-31T00:00:00+02:00", 167},
        {berlin, period::week, "2025-03-30T23:59:59+02:00", 0, "2025-03-24T00:00:00+01:00", "2025-03-31T00:00:00+02:00", 167},
        {berlin, period::week, "2025-04-02T09:00:00+02:00", -1, "2025-03-24T00:00:00+01:00", "2025-03-31T00:00:00+02:00", 167},
        {berlin, period::week, "2025-10-22T09:00:00+02:00", 0, "2025-10-20T00:00:00+02:00", "2025-10-27T00:00:00+01:00", 169},
        {berlin, period::week, "2025-01-01T12:00:00+01:00", 0, "2024-12-30T00:00:00+01:00", "2025-01-06T00:00:00+01:00", 168},
        {berlin, period::month, "2025-03-15T12:00:00+01:00", 0, "2025-03-01T00:00:00+01:00", "2025-04-01T00:00:00+02:00", 743},
        {berlin, period::month, "2025-10-31T23:00:00+01:00", 0, "2025-10-01T00:00:00+02:00", "2025-11-01T00:00:00+01:00", 745},
        {berlin, period::month, "2025-01-10T12:00:00+01:00", -1, "2024-12-01T00:00:00+01:00", "2025-01-01T00:00:00+01:00", 744},
        {berlin, period::month, "2025-03-31T12:00:00+02:00", -1, "2025-02-01T00:00:00+01:00", "2025-03-01T00:00:00+01:00", 672},
        {berlin, period::month, "2025-03-05T12:00:00+01:00", -12, "2024-03-01T00:00:00+01:00", "2024-04-01T00:00:00+02:00", 743},
        {newYork, period::day, "2025-03-09T12:00:00-04:00", 0, "2025-03-09T00:00:00-05:00", "2025-03-10T00:00:00-04:00", 23},
        {newYork, period::day, "2025-11-02T12:00:00-05:00", 0, "2025-11-02T00:00:00-04:00", "2025-11-03T00:00:00-05:00", 25},
        {newYork, period::day, "2025-11-03T00:30:00-05:00", -1, "2025-11-02T00:00:00-04:00", "2025-11-03T00:00:00-05:00", 25},
        {newYork, period::week, "2025-03-09T23:00:00-04:00", 0, "2025-03-03T00:00:00-05:00", "2025-03-10T00:00:00-04:00", 167},
        {newYork, period::week, "2025-03-10T00:00:00-04:00", -1, "2025-03-03T00:00:00-05:00", "2025-03-10T00:00:00-04:00", 167},
        {newYork, period::week, "2025-11-02T01:30:00-05:00", 0, "2025-10-27T00:00:00-04:00", "2025-11-03T00:00:00-05:00", 169},
        {newYork, period::month, "2025-11-15T12:00:00-05:00", 0, "2025-11-01T00:00:00-04:00", "2025-12-01T00:00:00-05:00", 721},
        {newYork, period::month, "2025-03-31T22:00:00-04:00", 0, "2025-03-01T00:00:00-05:00", "2025-04-01T00:00:00-04:00", 743},
        {newYork, period::month, "2025-01-02T00:00:00-05:00", -1, "2024-12-01T00:00:00-05:00", "2025-01-01T00:00:00-05:00", 744},
        // An instant in another zone keeps its own zone's midnights.
        {berlin, period::day, "2025-03-30T12:00:00+05:30", 0, "2025-03-30T00:00:00+05:30", "2025-03-31T00:00:00+05:30", 24},
        {berlin, period::week, "2025-03-30T23:30:00Z", 0, "2025-03-24T00:00:00Z", "2025-03-31T00:00:00Z", 168},
    };
    for (const auto& c : cases) {
        // Set before the row's timestamp is parsed, so that parsing, computing the bounds and
        // formatting all run with the row's zone in place.
        scopedZone zone(c.zone);
        const periodBounds b = bounds(c.kind, parsed(c.at), c.offset);
        // The kind is printed as a number because the rows with 7 and -1 have no name to show.
        const std::string label = std::string(c.zone) + " kind " + std::to_string(static_cast<int>(c.kind)) + " at " + c.at +
                                  " offset " + std::to_string(c.offset);
        // Comparing text checks the offset as well as the moment: 2025-03-30T23:00:00+01:00 and
        // 2025-03-31T00:00:00+02:00 are the same moment, but only the second is the right answer
        // for Berlin.
        EXPECT_EQ(formatRfc3339(b.start), c.start) << label;
        EXPECT_EQ(formatRfc3339(b.end), c.end) << label;
        // Across a change the two offsets differ, and the difference must show it: from
        // 00:00+01:00 to the next 00:00+02:00 is 24 - 1 = 23 hours.
        EXPECT_EQ(b.end - b.start, hours(c.hoursLong)) << label;
    }
}

// Every hour of a week with a daylight-saving change, from Monday 00:00 to the last nanosecond
// of Sunday, lies in that week and in a day that begins at its own local midnight.
TEST(PeriodBounds, EveryMomentOfAChangeWeekFindsItsWeekAndDay) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    struct {
        const char* zone;
        const char* monday;
        // The first moment outside the week. It carries the offset in force after the change, so
        // it differs from that of `monday`.
        const char* nextMonday;
    } weeks[] = {
        {berlin, "2025-03-24T00:00:00+01:00", "2025-03-31T00:00:00+02:00"},
        {berlin, "2025-10-20T00:00:00+02:00", "2025-10-27T00:00:00+01:00"},
        {newYork, "2025-03-03T00:00:00-05:00", "2025-03-10T00:00:00-04:00"},
        {newYork, "2025-10-27T00:00:00-04:00", "2025-11-03T00:00:00-05:00"},
    };
    for (const auto& w : weeks) {
        scopedZone zone(w.zone);
        const instant monday = parsed(w.monday);
        const instant nextMonday = parsed(w.nextMonday);
        std::vector<instant> moments;
        // Steps through elapsed time rather than wall-clock time, so the hour skipped in spring is
        // never visited and the one repeated in autumn is visited twice, once with each offset. A
        // week of 167 hours gives 334 moments, one of 169 hours gives 338.
        for (instant t = monday; t < nextMonday; t = t + minutes(30)) {
            moments.push_back(t);
        }
        // The half-hour steps stop at 23:30 on Sunday; this adds the latest moment that still
        // belongs to the week, where rounding up would land in the next one.
        moments.push_back(nextMonday - nanoseconds(1));
        for (const instant& t : moments) {
            const std::string label = std::string(w.zone) + " " + formatRfc3339(t);
            const periodBounds week = bounds(period::week, t, 0);
            // The answer must be the same for each moment of the week, also for those on Sunday
            // after the change, whose own offset is no longer that of Monday's midnight.
            EXPECT_EQ(formatRfc3339(week.start), w.monday) << label;
            EXPECT_EQ(formatRfc3339(week.end), w.nextMonday) << label;

            const periodBounds day = bounds(period::day, t, 0);
            // Start included, end excluded. Midnight itself therefore belongs to the day it
            // begins, and no moment belongs to two days.
            EXPECT_TRUE(!(t < day.start) && t < day.end) << label;
            const civil start = civilOf(day.start);
            const civil moment = civilOf(t);
            // None of the three parts can be negative, so the sum is 0 only at exactly 00:00:00.
            EXPECT_EQ(start.hour * 3600 + start.minute * 60 + start.second, 0) << label;
            EXPECT_EQ(start.day, moment.day) << label;
            // The expected end comes from adding one calendar day. Adding 24 hours to
            // 2025-03-30T00:00:00+01:00 would give 01:00+02:00 on the 31st, an hour past midnight.
            EXPECT_EQ(formatRfc3339(day.end), formatRfc3339(addCalendar(day.start, 0, 0, 1))) << label;
        }
    }
}

TEST(PeriodBounds, ClockReadingGivesWallClockBounds) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    const instant now = testing::clockReading("2025-03-30T12:00:00+02:00", 42);
    const periodBounds b = bounds(period::day, now, 0);
    // A midnight is computed from the calendar and not read from a clock, so neither bound may
    // claim a monotonic reading.
    EXPECT_FALSE(b.start.hasMono || b.end.hasMono);
    EXPECT_TRUE(b.start.local && b.end.local);
    // Compares a clock reading with bounds that have only wall time; the order must still come out
    // as midnight, noon, next midnight.
    EXPECT_TRUE(b.start < now && now < b.end);
}

// The clipped span starts at the later of the two starts and ends at the earlier of the two ends:
// 08:00 to 10:00 against 09:00 to 17:00 gives 09:00 to 10:00. Touching the period at either edge
// leaves nothing, since the ends are exclusive.
TEST(Overlap, ClipsToThePeriod) {
    // period                [09:00 ........................ 17:00)
    // inside                      [10:00 -- 11:00)
    // over the start   [08:00 ------ 10:00)
    // over the end                              [16:00 --------- 18:00)
    // over both        [07:00 ----------------------------------- 18:00)
    // ends at start [07:00 - 09:00)
    // starts at end                                     [17:00 - 18:00)
    // zero length                        [12:00)
    // before        [06:00 - 07:00)
    const char* day = "2025-03-05T";
    // The times are UTC, so this test needs no zone set and runs where the zone tests are skipped.
    const auto t = [&](const char* hhmm) { return parsed(std::string(day) + hhmm + ":00Z"); };
    struct {
        const char* label;
        const char* start;
        const char* end;
        const char* clippedStart;
        // May lie before `clippedStart`: a span from 06:00 to 07:00 gives the later start 09:00
        // and the earlier end 07:00. So empty() has to hold for an end before the start, not just
        // for equal ones.
        const char* clippedEnd;
        bool empty;
    } cases[] = {
        {"inside", "10:00", "11:00", "10:00", "11:00", false},
        {"over the start", "08:00", "10:00", "09:00", "10:00", false},
        {"over the end", "16:00", "18:00", "16:00", "17:00", false},
        {"over both", "07:00", "18:00", "09:00", "17:00", false},
        {"ends at start", "07:00", "09:00", "09:00", "09:00", true},
        {"starts at end", "17:00", "18:00", "17:00", "17:00", true},
        {"zero length", "12:00", "12:00", "12:00", "12:00", true},
        {"before", "06:00", "07:00", "09:00", "07:00", true},
    };
    for (const auto& c : cases) {
        entry e;
        e.Start = t(c.start);
        e.End = t(c.end);
        const clippedSpan clipped = overlap(e, t("09:00"), t("17:00"));
        EXPECT_EQ(clipped.start, t(c.clippedStart)) << c.label;
        EXPECT_EQ(clipped.end, t(c.clippedEnd)) << c.label;
        EXPECT_EQ(clipped.empty(), c.empty) << c.label;
        // The length is checked only where something is left; for the row "before" the plain
        // difference of the ends would be minus two hours.
        if (!c.empty) {
            EXPECT_EQ(clipped.length(), t(c.clippedEnd) - t(c.clippedStart)) << c.label;
        }
    }
}

// One morning, UTC. Task 0 is general tracking.
//   09:00 [Active  task 1 ----) 10:00 [Idle task 1 -) 10:30 [Active general ----) 11:15
//   11:15 [Away --) 11:30 [Paused -) 11:40 [Active task 2 -) 12:00 [Idle general) 12:05
//   12:05 ["active" -) 12:15 ["Active " -) 12:25 ["" -) 12:30
std::vector<entry> morning() {
    // The spans follow each other without a gap, 210 minutes in all. States must match exactly:
    // the last three rows, 10 + 10 + 5 minutes, count neither as active nor as idle, and the same
    // holds for the 25 minutes of Away and Paused. That leaves 160 minutes to be summed.
    return spans({
        {"2025-03-05T09:00:00Z", "2025-03-05T10:00:00Z", "Active", 1, "Write"},
        {"2025-03-05T10:00:00Z", "2025-03-05T10:30:00Z", "Idle", 1, "Write", ""},
        {"2025-03-05T10:30:00Z", "2025-03-05T11:15:00Z", "Active", 0},
        {"2025-03-05T11:15:00Z", "2025-03-05T11:30:00Z", "Away", 0, "", ""},
        {"2025-03-05T11:30:00Z", "2025-03-05T11:40:00Z", "Paused", 0, "", ""},
        {"2025-03-05T11:40:00Z", "2025-03-05T12:00:00Z", "Active", 2, "Review"},
        {"2025-03-05T12:00:00Z", "2025-03-05T12:05:00Z", "Idle", 0, "", ""},
        {"2025-03-05T12:05:00Z", "2025-03-05T12:15:00Z", "active", 0},
        {"2025-03-05T12:15:00Z", "2025-03-05T12:25:00Z", "Active ", 0},
        {"2025-03-05T12:25:00Z", "2025-03-05T12:30:00Z", "", 0},
    });
}

TEST(Totals, ByTaskAndKindOverAPeriod) {
    const std::vector<entry> history = morning();
    const spanView view(history, std::nullopt);
    struct {
        const char* label;
        const char* start;
        const char* end;
        // A negative id switches the filter off. 0 is a filter like the positive ids and selects
        // general tracking alone, 45 of the 125 active minutes.
        std::int64_t taskId;
        // Over the whole day this is 60 + 45 + 20 = 125 minutes, and the idle time is 30 + 5 = 35.
        duration active;
        duration idle;
    } cases[] = {
        {"every task", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", -1, minutes(125), minutes(35)},
        {"any negative id is every task", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", -42, minutes(125), minutes(35)},
        {"general tracking only", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", 0, minutes(45), minutes(5)},
        {"task 1", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", 1, minutes(60), minutes(30)},
        {"task 2", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", 2, minutes(20), minutes(0)},
        {"unknown task", "2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z", 9, minutes(0), minutes(0)},
        {"clipped window", "2025-03-05T09:30:00Z", "2025-03-05T11:00:00Z", -1, minutes(60), minutes(30)},
        {"window over Away and Paused only", "2025-03-05T11:15:00Z", "2025-03-05T11:40:00Z", -1, minutes(0), minutes(0)},
        {"window ending where the spans begin", "2025-03-05T08:00:00Z", "2025-03-05T09:00:00Z", -1, minutes(0), minutes(0)},
        {"window starting where they end", "2025-03-05T12:30:00Z", "2025-03-05T13:00:00Z", -1, minutes(0), minutes(0)},
        {"another zone, same moments", "2025-03-05T10:00:00+01:00", "2025-03-05T11:00:00+01:00", -1, minutes(60), minutes(0)},
    };
    for (const auto& c : cases) {
        // Each span is cut to the window before it is added. From 09:30 to 11:00 the first span
        // gives 30 minutes and the general one 30, so 60 active, and the idle half hour lies
        // wholly inside.
        const activeIdle sums = totals(view, parsed(c.start), parsed(c.end), c.taskId);
        EXPECT_EQ(sums.active, c.active) << c.label;
        EXPECT_EQ(sums.idle, c.idle) << c.label;
    }
}

TEST(Totals, OpenSpanCountsUpToItsLastSample) {
    // 11:00 [Active closed --) 11:20 [Active open, last sample 11:20:30.5
    std::vector<entry> history = spans({{"2025-03-05T11:00:00Z", "2025-03-05T11:20:00Z"}});
    // An open span has an end too, namely its last sample; the time since then is not counted.
    const entry open = span({"2025-03-05T11:20:00Z", "2025-03-05T11:20:30.5Z", "Active", 3, "Plan"});
    const instant dayStart = parsed("2025-03-05T00:00:00Z");
    const instant dayEnd = parsed("2025-03-06T00:00:00Z");
    EXPECT_EQ(totals(spanView(history, open), dayStart, dayEnd, -1).active, minutes(20) + milliseconds(30'500));
    // The task filter applies to the open span as to the closed ones: with id 3 the 20 closed
    // minutes drop out and 30.5 seconds remain.
    EXPECT_EQ(totals(spanView(history, open), dayStart, dayEnd, 3).active, milliseconds(30'500));

    // Right after a start, before the first sample, the open span has no length.
    const entry justStarted = span({"2025-03-05T11:20:00Z", "2025-03-05T11:20:00Z"});
    // The open span starts and ends at 11:20, so it adds nothing and must not disturb the closed
    // total.
    EXPECT_EQ(totals(spanView(history, justStarted), dayStart, dayEnd, -1).active, minutes(20));
}

TEST(Totals, SpansAcrossMidnightAndDaylightSavingChangesSplitByLocalDay) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Berlin    | Sat 03-29 (24 h)        | Sun 03-30 (23 h)                  | Mon 03-31
    //                         [23:30 ------ 00:30)
    //                                          [01:30+01 -- 03:30+02) one hour
    //                                                             [23:30+02 -- 00:30+02)
    // New York  | Sat 11-01               | Sun 11-02 (25 h)                  | Mon 11-03
    //                         [23:30 ------ 00:30)
    //                                         [01:30-04 -- 01:30-05) one hour
    struct {
        const char* zone;
        // Lengths are elapsed time, whatever the wall clock shows: 01:30+01:00 to 03:30+02:00
        // looks like two hours and 01:30-04:00 to 01:30-05:00 like none, yet both last one hour.
        std::vector<entry> spans;
        const char* days[3];
        // One total for each entry of `days`, in the same order. Berlin's Sunday gets 30 minutes
        // from the span before, one hour across the change and 30 minutes from the span after, 120
        // in all.
        duration active[3];
    } cases[] = {
        {berlin,
         spans({{"2025-03-29T23:30:00+01:00", "2025-03-30T00:30:00+01:00"},
                {"2025-03-30T01:30:00+01:00", "2025-03-30T03:30:00+02:00"},
                {"2025-03-30T23:30:00+02:00", "2025-03-31T00:30:00+02:00"}}),
         {"2025-03-29T12:00:00+01:00", "2025-03-30T12:00:00+02:00", "2025-03-31T12:00:00+02:00"},
         {minutes(30), minutes(30) + hours(1) + minutes(30), minutes(30)}},
        {newYork,
         spans({{"2025-11-01T23:30:00-04:00", "2025-11-02T00:30:00-04:00"},
                {"2025-11-02T01:30:00-04:00", "2025-11-02T01:30:00-05:00"}}),
         {"2025-11-01T12:00:00-04:00", "2025-11-02T12:00:00-05:00", "2025-11-03T12:00:00-05:00"},
         {minutes(30), minutes(30) + hours(1), minutes(0)}},
    };
    for (const auto& c : cases) {
        // The spans were parsed while the table was built, before this zone was set, which is
        // harmless because totals depend only on their moments. The days are parsed below, with
        // the zone in place, because their midnights depend on it.
        scopedZone zone(c.zone);
        const spanView view(c.spans, std::nullopt);
        for (int i = 0; i < 3; ++i) {
            // Noon lies well away from the change and from both midnights. The end of one day is
            // the start of the next, so an hour from 23:30 to 00:30 splits into 30 and 30 minutes
            // with nothing lost or counted twice.
            const periodBounds day = bounds(period::day, parsed(c.days[i]), 0);
            EXPECT_EQ(totals(view, day.start, day.end, -1).active, c.active[i]) << c.zone << " " << c.days[i];
        }
    }
}

// Fractions of a second are cut off, so 100 hours less 1 ns still reads 99:59:59. Hours are padded
// to two digits but grow beyond them instead of wrapping into days.
TEST(Elapsed, WholeSecondsAsHoursMinutesSeconds) {
    struct {
        const char* label;
        // Negative values show as zero. The most negative one has no positive counterpart, so it
        // cannot be handled by flipping the sign. The longest is 9,223,372,036 whole seconds:
        // 2,562,047 hours leave 2,836 seconds, which is 47:16.
        duration d;
        const char* text;
    } cases[] = {
        {"zero", duration(0), "00:00:00"},
        {"negative", -seconds(5), "00:00:00"},
        {"most negative", duration::min(), "00:00:00"},
        {"under a second", milliseconds(999), "00:00:00"},
        {"59.999 s is not rounded up", milliseconds(59'999), "00:00:59"},
        {"mixed", hours(1) + minutes(2) + seconds(3), "01:02:03"},
        {"one hour", hours(1), "01:00:00"},
        {"a day does not wrap", hours(25), "25:00:00"},
        {"100 hours less 1 ns", hours(100) - nanoseconds(1), "99:59:59"},
        {"100 hours", hours(100), "100:00:00"},
        {"longest duration", duration::max(), "2562047:47:16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elapsed(c.d), c.text) << c.label;
    }
}

}  // namespace
}  // namespace lumbrel
