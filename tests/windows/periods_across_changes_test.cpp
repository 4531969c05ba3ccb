// Periods, totals and the Hours report on the Windows zone functions, across the spring and
// autumn changes. Runs once per zone (TZ set by ctest); without a known TZ the cases are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ledger/periods.h"
#include "ledger/reports.h"

namespace lumbrel {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

struct zoneChanges {
    std::string tz;
    civil springDay;       // the day whose night loses an hour (a Sunday)
    civil autumnDay;       // the day whose night gains one (a Sunday)
    const char* autumnMonday;  // the Hours row of the Monday of the autumn week
    const char* autumnSunday;  // and of its Sunday
};

const zoneChanges zones[] = {
    {"Europe/Berlin", {2025, 3, 30}, {2025, 10, 26}, "Mon Oct 20", "Sun Oct 26"},
    {"America/New_York", {2025, 3, 9}, {2025, 11, 2}, "Mon Oct 27", "Sun Nov 02"},
};

class PeriodsAcrossChanges : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        for (const zoneChanges& candidate : zones) {
            if (tz != nullptr && candidate.tz == tz) {
                zone = &candidate;
                return;
            }
        }
        GTEST_SKIP() << "these cases need TZ Europe/Berlin or America/New_York";
    }

    static instant localAt(civil day, int hour, int minute = 0) {
        day.hour = hour;
        day.minute = minute;
        return localInstant(day);
    }

    const zoneChanges* zone = nullptr;
};

TEST_F(PeriodsAcrossChanges, PeriodsStartAndEndAtLocalMidnights) {
    const struct {
        const char* label;
        lumbrel::period kind;
        instant at;
        duration length;
    } cases[] = {
        {"the spring day", period::day, localAt(zone->springDay, 12), hours(23)},
        {"the autumn day", period::day, localAt(zone->autumnDay, 12), hours(25)},
        {"the spring week", period::week, localAt(zone->springDay, 12), hours(7 * 24 - 1)},
        {"the autumn week", period::week, localAt(zone->autumnDay, 12), hours(7 * 24 + 1)},
        {"the spring month", period::month, localAt(zone->springDay, 12), hours(31 * 24 - 1)},
    };
    for (const auto& c : cases) {
        const periodBounds period = bounds(c.kind, c.at, 0);
        EXPECT_EQ(period.end - period.start, c.length) << c.label;
        for (const instant& edge : {period.start, period.end}) {
            const civil wall = civilOf(edge);
            EXPECT_EQ(wall.hour * 3600 + wall.minute * 60 + wall.second, 0) << c.label << " " << formatRfc3339(edge);
        }
        if (c.kind == lumbrel::period::week) {
            EXPECT_EQ(civilOf(period.start).weekday, 1) << c.label << ": weeks begin on Monday";
        }
    }
}

// 23:30 the evening before the change ... 00:30 on the day of the change
TEST_F(PeriodsAcrossChanges, ASpanAcrossMidnightCountsHalfInEachDay) {
    civil evening = zone->springDay;
    evening.day -= 1;
    entry e;
    e.Start = localAt(evening, 23, 30);
    e.End = localAt(zone->springDay, 0, 30);
    e.Kind = kind::active;
    const std::vector<entry> spans{e};
    const spanView view(spans, std::nullopt);
    for (const instant& inDay : {localAt(evening, 12), localAt(zone->springDay, 12)}) {
        const periodBounds day = bounds(period::day, inDay, 0);
        EXPECT_EQ(totals(view, day.start, day.end, -1).active, minutes(30)) << formatRfc3339(inDay);
    }
}

TEST_F(PeriodsAcrossChanges, HoursReportOfTheAutumnWeekListsSevenDays) {
    entry wholeDay;
    wholeDay.Start = localAt(zone->autumnDay, 0);
    wholeDay.End = addCalendar(wholeDay.Start, 0, 0, 1);
    wholeDay.Kind = kind::active;
    const std::vector<entry> spans{wholeDay};
    civil wednesdayAfter = zone->autumnDay;
    wednesdayAfter.day += 3;
    const std::vector<std::string> lines =
        reportLines(spanView(spans, std::nullopt), period::week, -1, reportView::hours, localAt(wednesdayAfter, 12));
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[3], "Active time by day");
    EXPECT_EQ(lines[4], std::string(zone->autumnMonday) + "     00:00:00   ");
    std::string fullBar;
    for (int i = 0; i < 32; ++i) fullBar += "\u2588";
    EXPECT_EQ(lines[10], std::string(zone->autumnSunday) + "     25:00:00   " + fullBar);
    EXPECT_EQ(lines[1], "ACTIVE  25:00:00       IDLE  00:00:00");
}

}  // namespace
}  // namespace lumbrel
