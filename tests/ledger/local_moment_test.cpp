// Local dates and times as people type them, in zones with their daylight-saving changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ledger/time/local_moment.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/typed_moment_cases.h"

namespace lumbrel {
namespace {

using testing::dayEnd;
using testing::dayStart;

// What a text reads as: the moment as the history file writes it, or the refusal.
std::string readAs(std::string_view text, dateAlone alone, const instant& now) {
    // A refusal is folded into the same string as a success, so one EXPECT_EQ checks both
    // outcomes, and a refusal where a moment was expected prints its reason.
    const auto read = readLocalMoment(text, alone, now);
    return read ? formatRfc3339(read.value()) : "refused: " + read.err().text;
}

// Takes whatever UTC time the text names, not just noon. The parse result is dereferenced
// unchecked, so the text must be valid, and the call belongs after the scopedZone so that toLocal
// works in the zone under test.
instant localNoon(const char* rfc3339) { return toLocal(*parseRfc3339(rfc3339)); }

TEST(TypedMoments, AroundEachZonesClockChanges) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    for (const auto& zone : testing::typedMomentsByZone()) {
        const testing::scopedZone in(std::string(zone.tz).c_str());
        const instant now = localNoon("2025-06-01T12:00:00Z");
        for (const auto& c : zone.cases) {
            // An expected refusal holds only the reason, so the prefix that readAs puts before it
            // is added here.
            EXPECT_EQ(readAs(c.text, c.alone, now), c.refused ? std::string("refused: ") + c.expected : c.expected)
                << zone.tz << ": " << c.label;
        }
    }
}

TEST(TypedMoments, TheFormsPeopleTypeReadAsTheFullForm) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // The expected side is itself a typed text read in the same zone, not a fixed offset, so one
    // table serves all three zones.
    for (const char* zone : {testing::berlin, testing::newYork, "UTC"}) {
        const testing::scopedZone in(zone);
        // A time alone is on the local day of `now`, also just before and after its midnight.
        const instant afternoon = localNoon("2025-03-05T15:00:00Z");
        // The afternoon is 16:00 in Berlin, 10:00 in New York and 15:00 in UTC, so all three zones
        // are on 5 March. These two moments sit one second inside either end of that local day,
        // where taking the day from UTC would go wrong: 00:00:01 in Berlin is still 4 March in
        // UTC.
        const instant lateAt = readLocalMoment("2025-03-05 23:59:59", dayStart, afternoon).value();
        const instant earlyAt = readLocalMoment("2025-03-05 00:00:01", dayStart, afternoon).value();
        // The dateAlone choice matters only for a date without a time: dayEnd turns 2025-03-05
        // into midnight of 6 March, while 2024-02-29 12:00 stays at noon.
        const struct {
            const char* typed;
            const char* same;
            dateAlone alone;
            instant now;
        } cases[] = {
            {"9:00", "2025-03-05 09:00", dayStart, afternoon},
            {"09:00", "2025-03-05 09:00", dayEnd, afternoon},
            {"9:00:07", "2025-03-05 09:00:07", dayStart, afternoon},
            {"0:30", "2025-03-05 00:30", dayStart, lateAt},
            {"23:30", "2025-03-05 23:30", dayEnd, earlyAt},
            {"2025-03-05 9:30", "2025-03-05 09:30", dayStart, afternoon},
            {"2025-3-5 09:30", "2025-03-05 09:30", dayStart, afternoon},
            {"2025-03-05T09:30:00", "2025-03-05 09:30", dayStart, afternoon},
            {"  2025-03-05   09:30 ", "2025-03-05 09:30", dayStart, afternoon},
            {"2025-03-05", "2025-03-05 00:00", dayStart, afternoon},
            {"2025-03-05", "2025-03-06 00:00", dayEnd, afternoon},
            {"2025-12-31", "2026-01-01 00:00", dayEnd, afternoon},
            {"2024-02-29", "2024-03-01 00:00", dayEnd, afternoon},
            {"2024-02-29 12:00", "2024-02-29 12:00", dayEnd, afternoon},
        };
        for (const auto& c : cases) {
            // Each text in the same column carries a time of day, so reading it with dayStart has
            // no effect on the result.
            EXPECT_EQ(readAs(c.typed, c.alone, c.now), readAs(c.same, dayStart, c.now)) << zone << ": " << c.typed;
        }
    }
}

// No zone is set and nothing is skipped, because these refusals come out the same in any zone.
TEST(TypedMoments, WhatCannotBeReadSaysWhichPartIsWrong) {
    const instant now = toLocal(*parseRfc3339("2025-03-05T12:00:00Z"));
    // Text of the wrong shape is quoted back as typed, while text of the right shape with a number
    // out of range names that part, rewritten from the numbers: 9:00:60 comes back as 09:00:60.
    // The year 2100 has no 29 February, being divisible by 100 but not by 400.
    const struct {
        const char* typed;
        const char* why;
    } cases[] = {
        {"2026-02-30", "February 2026 has no day 30"},
        {"2026-02-30 09:00", "February 2026 has no day 30"},
        {"2100-02-29", "February 2100 has no day 29"},
        {"2025-04-31 10:00", "April 2025 has no day 31"},
        {"2025-01-00", "January 2025 has no day 0"},
        {"2025-13-01 09:00", "2025 has no month 13"},
        {"2025-00-10", "2025 has no month 0"},
        {"0000-01-01", "there is no year 0"},
        {"24:00", "24:00 is not a time of day"},
        {"2025-03-05 10:60", "10:60 is not a time of day"},
        {"9:00:60", "09:00:60 is not a time of day"},
        {"", "\"\" is not a date and time like 2025-03-05 09:30"},
        {"yesterday", "\"yesterday\" is not a date and time like 2025-03-05 09:30"},
        {"9", "\"9\" is not a date and time like 2025-03-05 09:30"},
        {"9:0", "\"9:0\" is not a date and time like 2025-03-05 09:30"},
        {"123:00", "\"123:00\" is not a date and time like 2025-03-05 09:30"},
        {"09:00:5", "\"09:00:5\" is not a date and time like 2025-03-05 09:30"},
        {"9:30pm", "\"9:30pm\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-05 9", "\"2025-03-05 9\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-05T", "\"2025-03-05T\" is not a date and time like 2025-03-05 09:30"},
        {"2025/03/05", "\"2025/03/05\" is not a date and time like 2025-03-05 09:30"},
        {"2025-003-05", "\"2025-003-05\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-0509:30", "\"2025-03-0509:30\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-05 09:30 +1", "\"2025-03-05 09:30 +1\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-05 09:30+24:00", "\"2025-03-05 09:30+24:00\" is not a date and time like 2025-03-05 09:30"},
        {"2025-03-05+01:00", "\"2025-03-05+01:00\" is not a date and time like 2025-03-05 09:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAs(c.typed, dayStart, now), std::string("refused: ") + c.why) << c.typed;
    }
    // A date alone, as the reports' ranges take it, says the same.
    const auto noDay = readLocalDate("2026-02-30");
    // Stops here on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(noDay);
    EXPECT_EQ(noDay.err().text, "February 2026 has no day 30");
    // A time after the date is refused here, though readLocalMoment accepts the same text.
    EXPECT_FALSE(readLocalDate("2025-03-05 09:00"));
    EXPECT_TRUE(readLocalDate("2025-3-5"));
}

// The Correct window fills its fields with localMomentText and reads them back: every second of
// the day the clocks go back, in both showings of the repeated hour, must come back as itself.
TEST(TypedMoments, TheTextOfAMomentReadsBackAsThatMoment) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Each secondShowing lies after the clocks went back. Berlin changes at 01:00Z, so 01:30Z is
    // the second 02:30, now at +01:00. Lord Howe goes back only half an hour, at 15:00Z, so 15:15Z
    // is the second 01:45.
    const struct {
        const char* zone;
        const char* from;  // UTC, a little before the change
        const char* secondShowing;
        const char* text;
    } zones[] = {
        {testing::berlin, "2025-10-25T23:00:00Z", "2025-10-26T01:30:00Z", "2025-10-26 02:30+01:00"},
        {testing::newYork, "2025-11-02T04:00:00Z", "2025-11-02T06:30:00Z", "2025-11-02 01:30-05:00"},
        {"Australia/Lord_Howe", "2025-04-05T13:00:00Z", "2025-04-05T15:15:00Z", "2025-04-06 01:45+10:30"},
    };
    for (const auto& z : zones) {
        const testing::scopedZone in(z.zone);
        const instant start = toLocal(*parseRfc3339(z.from));
        // Takes 240 samples 61 seconds apart, about four hours, which spans both showings in each
        // zone. The odd step also moves the seconds field by one each time, so all its values
        // occur.
        for (int step = 0; step < 4 * 60; ++step) {
            // toLocal is applied again after the addition because the offset at the start no
            // longer holds once the change is passed.
            const instant t = toLocal(start + std::chrono::seconds(step * 61));
            const std::string text = localMomentText(t);
            const auto back = readLocalMoment(text, dayStart, t);
            ASSERT_TRUE(back) << z.zone << ": " << text << ": " << back.err().text;
            // Only the whole seconds are compared. A text that lost track of which showing it
            // meant would come back 3600 seconds off in Berlin, or 1800 on Lord Howe.
            EXPECT_EQ(back.value().unixSeconds, t.unixSeconds) << z.zone << ": " << text;
        }
        // The round trip alone would accept any text that reads back correctly; this fixes the
        // wording itself, with the offset written out in the repeated hour.
        EXPECT_EQ(localMomentText(toLocal(*parseRfc3339(z.secondShowing))), z.text) << z.zone;
    }
}

}  // namespace
}  // namespace lumbrel
