// The local zone around daylight-saving changes. Wine takes the Windows zone from TZ when the
// process starts, so ctest runs this executable once per zone with TZ set; the expectations of
// the zone in TZ apply, and without a known TZ the cases are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/time/zone.h"

namespace lumbrel {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// A row for localOffsetAt: the text is parsed to an instant and the offset must match for its Unix
// seconds. The rows sit in pairs, one second apart, on both sides of a change.
struct offsetCase {
    const char* label;
    const char* utc;  // the moment, in UTC
    // Seconds east of UTC: 3600 for Berlin in winter, -18000 for New York.
    std::int32_t offset;
};

struct wallCase {
    const char* label;
    // Fields may lie outside their range. Day 0 of April 2025 stands for 31 March, and month 13 of
    // 2024 for January 2025.
    civil wall;            // a local date and time
    const char* expected;  // the instant it gives, as the history file writes it
};

struct shiftCase {
    const char* label;
    civil from;  // local
    std::int64_t months;
    std::int64_t days;
    const char* expected;
    // Negative for a shift back. Berlin, noon 29 March to noon 30 March: 11:00Z to 10:00Z the next
    // day, so 23 hours although the calendar moved a whole day.
    duration elapsed;  // real time between the two instants
};

// What one zone must give. The tests read it through the fixture's pointer, so adding a zone takes
// a constant of this type and an entry in the candidate list of SetUp.
struct zoneExpectations {
    std::string_view tz;
    // Also the base for the summer check, which expects exactly one hour more.
    std::int32_t standardOffset;
    std::vector<offsetCase> offsets;
    std::vector<wallCase> walls;
    std::vector<shiftCase> shifts;
    civil lastStandardSecond;  // the local second before the spring change
    const char* afterIt;       // one second later
};

constexpr std::int32_t hour = 3600;

// Fills the fields as given, without checking or normalising them, so that out-of-range dates
// reach localInstant untouched.
civil at(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t h, std::int64_t m,
         std::int64_t s = 0) {
    civil c;
    c.year = year, c.month = month, c.day = day, c.hour = h, c.minute = m, c.second = s;
    return c;
}

// Europe/Berlin, 2025 (UTC on the upper line):
//
//   spring   00:59:59Z           01:00:00Z
//            01:59:59+01:00  ->  03:00:00+02:00     02:00 to 02:59 never happen
//   autumn   00:59:59Z           01:00:00Z
//            02:59:59+02:00  ->  02:00:00+01:00     02:00 to 02:59 happen twice
const zoneExpectations berlin{
    "Europe/Berlin",
    1 * hour,
    {
        {"winter", "2025-01-15T12:00:00Z", 1 * hour},
        {"last second before spring change", "2025-03-30T00:59:59Z", 1 * hour},
        {"spring change", "2025-03-30T01:00:00Z", 2 * hour},
        {"last second before autumn change", "2025-10-26T00:59:59Z", 2 * hour},
        {"autumn change", "2025-10-26T01:00:00Z", 1 * hour},
        {"summer of year 9999", "9999-07-01T00:00:00Z", 2 * hour},
        {"before 1601, standard time", "1500-07-01T00:00:00Z", 1 * hour},
        {"zero instant, standard time", "0001-01-01T00:00:00Z", 1 * hour},
    },
    {
        {"winter noon", at(2025, 1, 15, 12, 0), "2025-01-15T12:00:00+01:00"},
        {"skipped 02:30 reads with the offset before the change", at(2025, 3, 30, 2, 30),
         "2025-03-30T03:30:00+02:00"},
        {"repeated 02:30 gives its first occurrence", at(2025, 10, 26, 2, 30), "2025-10-26T02:30:00+02:00"},
        {"03:00 after the autumn change", at(2025, 10, 26, 3, 0), "2025-10-26T03:00:00+01:00"},
        {"normalised: day 0 of April", at(2025, 4, 0, 9, 0), "2025-03-31T09:00:00+02:00"},
    },
    {
        {"day across the spring change", at(2025, 3, 29, 12, 0), 0, 1, "2025-03-30T12:00:00+02:00", hours(23)},
        {"day across the autumn change", at(2025, 10, 25, 12, 0), 0, 1, "2025-10-26T12:00:00+01:00", hours(25)},
        {"month across the autumn change", at(2025, 10, 15, 9, 0), 1, 0, "2025-11-15T09:00:00+01:00",
         hours(31 * 24 + 1)},
        {"week back across the spring change", at(2025, 4, 2, 0, 0), 0, -7, "2025-03-26T00:00:00+01:00",
         -hours(7 * 24 - 1)},
    },
    at(2025, 3, 30, 1, 59, 59),
    "2025-03-30T03:00:00+02:00",
};

// America/New_York, 2025 (UTC on the upper line):
//
//   spring   06:59:59Z           07:00:00Z
//            01:59:59-05:00  ->  03:00:00-04:00     02:00 to 02:59 never happen
//   autumn   05:59:59Z           06:00:00Z
//            01:59:59-04:00  ->  01:00:00-05:00     01:00 to 01:59 happen twice
const zoneExpectations newYork{
    "America/New_York",
    -5 * hour,
    {
        {"winter", "2025-01-15T12:00:00Z", -5 * hour},
        {"last second before spring change", "2025-03-09T06:59:59Z", -5 * hour},
        {"spring change", "2025-03-09T07:00:00Z", -4 * hour},
        {"last second before autumn change", "2025-11-02T05:59:59Z", -4 * hour},
        {"autumn change", "2025-11-02T06:00:00Z", -5 * hour},
        {"summer of year 9999", "9999-07-01T00:00:00Z", -4 * hour},
        {"before 1601, standard time", "1500-07-01T00:00:00Z", -5 * hour},
        {"zero instant, standard time", "0001-01-01T00:00:00Z", -5 * hour},
    },
    {
        {"winter noon", at(2025, 1, 15, 12, 0), "2025-01-15T12:00:00-05:00"},
        {"skipped 02:30 reads with the offset before the change", at(2025, 3, 9, 2, 30),
         "2025-03-09T03:30:00-04:00"},
        {"repeated 01:30 gives its first occurrence", at(2025, 11, 2, 1, 30), "2025-11-02T01:30:00-04:00"},
        {"02:00 after the autumn change", at(2025, 11, 2, 2, 0), "2025-11-02T02:00:00-05:00"},
        {"normalised: month 13", at(2024, 13, 5, 9, 0), "2025-01-05T09:00:00-05:00"},
    },
    {
        {"day across the spring change", at(2025, 3, 8, 12, 0), 0, 1, "2025-03-09T12:00:00-04:00", hours(23)},
        {"day across the autumn change", at(2025, 11, 1, 12, 0), 0, 1, "2025-11-02T12:00:00-05:00", hours(25)},
        {"month across the autumn change", at(2025, 10, 15, 9, 0), 1, 0, "2025-11-15T09:00:00-05:00",
         hours(31 * 24 + 1)},
        {"week back across the spring change", at(2025, 3, 12, 0, 0), 0, -7, "2025-03-05T00:00:00-05:00",
         -hours(7 * 24 - 1)},
    },
    at(2025, 3, 9, 1, 59, 59),
    "2025-03-09T03:00:00-04:00",
};

class LocalZone : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable. The null test has to come first in the
        // comparison below, because a string_view must not be compared with a null pointer.
        const char* tz = std::getenv("TZ");
        for (const zoneExpectations* candidate : {&berlin, &newYork}) {
            if (tz != nullptr && candidate->tz == tz) {
                zone = candidate;
                return;
            }
        }
        // A skip in SetUp keeps googletest from running the test body, which is why the tests can
        // use zone without a null check.
        GTEST_SKIP() << "TZ is " << (tz ? tz : "unset") << "; these cases need Europe/Berlin or America/New_York";
    }

    // Points at one of the constants above and owns nothing.
    const zoneExpectations* zone = nullptr;
};

// Parses a moment of the tables. Unreadable text is recorded as a failure and gives a default
// instant, so the remaining rows still run.
instant utcMoment(const char* text) {
    const std::optional<instant> t = parseRfc3339(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(instant{});
}

TEST_F(LocalZone, OffsetAroundTheChanges) {
    for (const offsetCase& c : zone->offsets) {
        EXPECT_EQ(localOffsetAt(utcMoment(c.utc).unixSeconds), c.offset) << c.label;
    }
}

// The text comparison covers wall time and offset together. That tells the two 02:30 of Berlin's
// autumn night apart: the first is +02:00, the second +01:00. The skipped 02:30 in spring, read
// with +01:00, is 01:30Z, which is written as 03:30+02:00.
TEST_F(LocalZone, LocalWallTimesBecomeInstants) {
    for (const wallCase& c : zone->walls) {
        const instant t = localInstant(c.wall);
        EXPECT_TRUE(t.local) << c.label;
        EXPECT_EQ(formatRfc3339(t), c.expected) << c.label;
    }
}

TEST_F(LocalZone, CalendarShiftsKeepTheTimeOfDay) {
    for (const shiftCase& c : zone->shifts) {
        const instant from = localInstant(c.from);
        const instant to = addCalendar(from, 0, c.months, c.days);
        EXPECT_EQ(formatRfc3339(to), c.expected) << c.label;
        // The subtraction counts real time. Berlin, 15 October 09:00+02:00 is 07:00Z and 15
        // November 09:00+01:00 is 08:00Z: 31 days and one hour, or 745 hours.
        EXPECT_EQ(to - from, c.elapsed) << c.label;
    }
}

// Adding a duration moves real time, in contrast to addCalendar, so the result needs its offset
// looked up afresh. Keeping the old one would write 02:00:00+01:00 in Berlin, a local time that
// does not occur.
TEST_F(LocalZone, StepAcrossTheSpringChangeTakesTheNewOffset) {
    const instant before = localInstant(zone->lastStandardSecond);
    EXPECT_EQ(before.offset, zone->standardOffset);
    EXPECT_EQ(formatRfc3339(before + seconds(1)), zone->afterIt);
}

TEST_F(LocalZone, ClockInstantsAreWrittenInTheLocalZone) {
    // Both zones are on summer time in July: 14:00+02:00 in Berlin, 08:00-04:00 in New York.
    const instant summer = toLocal(utcMoment("2025-07-01T12:00:00Z"));
    EXPECT_EQ(summer.offset, zone->standardOffset + hour);
    const std::optional<instant> read = parseRfc3339(formatRfc3339(summer));
    // Has to stop the test, since the next line dereferences the optional.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->local) << "an offset that matches the zone's reads back as local";
}

}  // namespace
}  // namespace lumbrel
