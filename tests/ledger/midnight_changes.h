#pragma once
// Zones whose daylight-saving changes skip or repeat midnight, and the checks that periods and
// the Hours report make of them. Shared by the native tests (which set each zone in turn) and the
// Windows tests (which run once per zone with TZ set, on the Windows zone functions).
//
// A day there may begin at 01:00 (the clocks jump from 23:59:59 to 01:00:00), and the day before
// a repeated 23:00 hour lasts 25 hours. Every period and every Hours row must run from its own
// date's first instant to the next date's first instant.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ledger/periods.h"
#include "ledger/reports.h"
#include "tests/ledger/test_spans.h"

namespace lumbrel::testing {

struct midnightChange {
    const char* zone;
    // The Sunday whose midnight the clocks skip: its first instant and the next day's.
    const char* skippedStart;
    const char* skippedEnd;
    const char* weekStart;    // the Monday that begins its week
    const char* monthStart;   // the first of its month and of the month after
    const char* monthEnd;
    int monthHours;
    // The 25-hour day of the autumn change: its first instant and the next day's.
    const char* longStart;
    const char* longEnd;
    // Hours rows of the Saturday, the skipped Sunday and the Monday after.
    const char* rowLabels[3];
};

inline const midnightChange midnightChanges[] = {
    {"America/Santiago", "2025-09-07T01:00:00-03:00", "2025-09-08T00:00:00-03:00", "2025-09-01T00:00:00-04:00",
     "2025-09-01T00:00:00-04:00", "2025-10-01T00:00:00-03:00", 30 * 24 - 1, "2025-04-05T00:00:00-03:00",
     "2025-04-06T00:00:00-04:00", {"Sat Sep 06", "Sun Sep 07", "Mon Sep 08"}},
    {"America/Havana", "2025-03-09T01:00:00-04:00", "2025-03-10T00:00:00-04:00", "2025-03-03T00:00:00-05:00",
     "2025-03-01T00:00:00-05:00", "2025-04-01T00:00:00-04:00", 31 * 24 - 1, "2025-11-02T00:00:00-04:00",
     "2025-11-03T00:00:00-05:00", {"Sat Mar 08", "Sun Mar 09", "Mon Mar 10"}},
    {"Asia/Beirut", "2025-03-30T01:00:00+03:00", "2025-03-31T00:00:00+03:00", "2025-03-24T00:00:00+02:00",
     "2025-03-01T00:00:00+02:00", "2025-04-01T00:00:00+03:00", 31 * 24 - 1, "2025-10-25T00:00:00+03:00",
     "2025-10-26T00:00:00+02:00", {"Sat Mar 29", "Sun Mar 30", "Mon Mar 31"}},
    {"America/Asuncion", "2024-10-06T01:00:00-03:00", "2024-10-07T00:00:00-03:00", "2024-09-30T00:00:00-04:00",
     "2024-10-01T00:00:00-04:00", "2024-11-01T00:00:00-03:00", 31 * 24 - 1, "2024-03-23T00:00:00-03:00",
     "2024-03-24T00:00:00-04:00", {"Sat Oct 05", "Sun Oct 06", "Mon Oct 07"}},
};

// Test names and failures name the zone, not the record's bytes.
inline void PrintTo(const midnightChange& z, std::ostream* os) {
    *os << z.zone;
}

inline std::string dateOf(const instant& t) {
    return formatRfc3339(t).substr(0, 10);
}

// Day, week and month bounds around the skipped midnight and the long day, from instants inside
// them and from the days after with negative offsets.
inline void expectPeriodBounds(const midnightChange& z) {
    using std::chrono::hours;
    const instant skipped = parsed(z.skippedStart);
    const instant monday = parsed(z.skippedEnd);
    const instant longDay = parsed(z.longStart);
    const struct {
        const char* label;
        period kind;
        instant at;
        std::int64_t offset;
        const char* start;
        const char* end;
        duration length;
    } cases[] = {
        {"the skipped day, at noon", period::day, skipped + hours(11), 0, z.skippedStart, z.skippedEnd, hours(23)},
        {"the skipped day, at its first instant", period::day, skipped, 0, z.skippedStart, z.skippedEnd, hours(23)},
        {"the skipped day from the Monday", period::day, monday + hours(9), -1, z.skippedStart, z.skippedEnd, hours(23)},
        {"the Saturday before", period::day, skipped - hours(2), 0, nullptr, z.skippedStart, hours(24)},
        {"the Monday after", period::day, skipped - hours(2), 2, z.skippedEnd, nullptr, hours(24)},
        {"its week, from the Sunday", period::week, skipped + hours(20), 0, z.weekStart, z.skippedEnd, hours(167)},
        {"its week, from the next week", period::week, monday + hours(50), -1, z.weekStart, z.skippedEnd, hours(167)},
        {"its month", period::month, skipped + hours(3), 0, z.monthStart, z.monthEnd, hours(z.monthHours)},
        {"the long day", period::day, longDay + hours(23), 0, z.longStart, z.longEnd, hours(25)},
        {"the long day from the next", period::day, parsed(z.longEnd) + hours(1), -1, z.longStart, z.longEnd, hours(25)},
    };
    for (const auto& c : cases) {
        const periodBounds b = bounds(c.kind, toLocal(c.at), c.offset);
        const std::string label = std::string(z.zone) + ": " + c.label;
        if (c.start != nullptr) {
            EXPECT_EQ(formatRfc3339(b.start), c.start) << label;
        }
        if (c.end != nullptr) {
            EXPECT_EQ(formatRfc3339(b.end), c.end) << label;
        }
        EXPECT_EQ(b.end - b.start, c.length) << label;
    }
}

// Every half hour from the Thursday before the skipped midnight to the Wednesday after, and
// around the long day, lies in a day that begins at its own date's first instant: the nanosecond
// before the start is on the date before, and the day ends where the next date begins.
inline void expectEveryMomentInItsOwnDay(const midnightChange& z) {
    using std::chrono::hours;
    using std::chrono::minutes;
    for (const instant& middle : {parsed(z.skippedStart), parsed(z.longStart)}) {
        for (instant t = toLocal(middle - hours(72)); t < middle + hours(72); t = t + minutes(30)) {
            const periodBounds day = bounds(period::day, t, 0);
            const std::string label = std::string(z.zone) + " " + formatRfc3339(t);
            EXPECT_TRUE(!(t < day.start) && t < day.end) << label;
            EXPECT_EQ(dateOf(day.start), dateOf(t)) << label;
            EXPECT_NE(dateOf(day.start - nanoseconds(1)), dateOf(t)) << label;
            EXPECT_EQ(dateOf(day.end - nanoseconds(1)), dateOf(t)) << label;
            EXPECT_EQ(formatRfc3339(day.end), formatRfc3339(nextDayStart(day.start))) << label;
            const periodBounds following = bounds(period::day, day.end, 0);
            EXPECT_EQ(following.start, day.end) << label;
        }
    }
}

// The Hours report of the skipped Sunday's month: a full Saturday, the whole 23-hour Sunday and
// the first two hours of Monday land in their own rows, and the Sunday never shows 24:00:00.
//
//   Sat 00:00 [Active ---------- 24 h ----------)[Active -- 23 h, from 01:00 --)[2 h) Mon 02:00
inline void expectHoursRows(const midnightChange& z) {
    using std::chrono::hours;
    const instant skipped = parsed(z.skippedStart);
    const instant monday = parsed(z.skippedEnd);
    const instant saturday = bounds(period::day, toLocal(skipped - hours(1)), 0).start;
    std::vector<entry> history(3);
    const instant edges[] = {saturday, skipped, monday, monday + hours(2)};
    for (std::size_t i = 0; i < history.size(); ++i) {
        history[i].Start = edges[i];
        history[i].End = edges[i + 1];
        history[i].Kind = kind::active;
        history[i].App = "Editor";
    }
    std::string fullBar;
    for (int i = 0; i < 32; ++i) {
        fullBar += "\u2588";
    }
    const std::string expected[] = {std::string(z.rowLabels[0]) + "     24:00:00   " + fullBar,
                                    std::string(z.rowLabels[1]) + "     23:00:00   " + fullBar,
                                    std::string(z.rowLabels[2]) + "     02:00:00   " + "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"};
    instant now = toLocal(monday + hours(12));
    now.hasMono = true;
    const std::vector<std::string> lines =
        reportLines(spanView(history, std::nullopt), period::month, 0, reportView::hours, now);
    EXPECT_EQ(lines.at(1), "ACTIVE  49:00:00       IDLE  00:00:00") << z.zone;
    for (const std::string& row : expected) {
        const std::string label = row.substr(0, 10);
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(label); });
        ASSERT_NE(found, lines.end()) << z.zone << ": no row " << label;
        EXPECT_EQ(*found, row) << z.zone;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(label); }), 1)
            << z.zone << ": " << label;
    }
}

}  // namespace lumbrel::testing
