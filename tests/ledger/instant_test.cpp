// Instants: RFC 3339 text, calendar arithmetic in the local zone, monotonic and wall ordering.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "ledger/time/instant.h"
#include "ledger/time/zone.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/test_spans.h"

namespace lumbrel {
namespace {

using namespace testing;

constexpr std::int64_t mar5at140709 = 1741183629;  // 2025-03-05T14:07:09Z, a Wednesday

// A clock reading: local wall time plus a monotonic reading.
instant clockAt(std::int64_t unixSeconds, std::int64_t mono) {
    // toLocal comes first and the monotonic fields are set on its result, so the reading does not
    // depend on what the conversion does with them. mono counts nanoseconds, and the wall time has
    // no fraction.
    instant t = toLocal(instant::utc(unixSeconds));
    t.hasMono = true;
    t.mono = mono;
    return t;
}

// Passes its arguments through unchecked, so tests can hand localInstant a month 13 or a day 0.
// Fields that are not set here, such as the seconds, keep the defaults of civil.
civil date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour = 0,
           std::int64_t minute = 0) {
    civil c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return c;
}

TEST(InstantFormat, FractionZoneAndOffsets) {
    // Fractions lose their trailing zeros but keep leading ones: 500'000'000 ns is written .5 and
    // 1'000 ns is .000001. For an offset of 53 min 28 s the text uses +00:53, and the clock time
    // is worked out from that shortened offset, 14:07:09 plus 53 minutes, which is 15:00:09. An
    // offset of 30 seconds shortens to zero and is written Z.
    struct {
        const char* label;
        instant t;
        const char* full;
        const char* wholeSeconds;
    } cases[] = {
        {"zero instant", instant::zero(), "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"no fraction", instant::utc(mar5at140709), "2025-03-05T14:07:09Z", "2025-03-05T14:07:09Z"},
        {"half second trimmed", instant::utc(mar5at140709, 500'000'000), "2025-03-05T14:07:09.5Z",
         "2025-03-05T14:07:09Z"},
        {"all nine digits", instant::utc(mar5at140709, 123'456'789), "2025-03-05T14:07:09.123456789Z",
         "2025-03-05T14:07:09Z"},
        {"leading zeros kept", instant::utc(mar5at140709, 1'000), "2025-03-05T14:07:09.000001Z",
         "2025-03-05T14:07:09Z"},
        {"fraction dropped, never rounded", instant::utc(mar5at140709, 999'999'999),
         "2025-03-05T14:07:09.999999999Z", "2025-03-05T14:07:09Z"},
        {"one hour east", instant::fixed(mar5at140709, 0, 3600), "2025-03-05T15:07:09+01:00",
         "2025-03-05T15:07:09+01:00"},
        {"five hours west", instant::fixed(mar5at140709, 0, -5 * 3600), "2025-03-05T09:07:09-05:00",
         "2025-03-05T09:07:09-05:00"},
        {"half-hour zone", instant::fixed(mar5at140709, 0, 5 * 3600 + 1800), "2025-03-05T19:37:09+05:30",
         "2025-03-05T19:37:09+05:30"},
        {"negative half-hour zone", instant::fixed(mar5at140709, 0, -(2 * 3600 + 1800)),
         "2025-03-05T11:37:09-02:30", "2025-03-05T11:37:09-02:30"},
        {"west across midnight", instant::fixed(1741132800, 0, -3600), "2025-03-04T23:00:00-01:00",
         "2025-03-04T23:00:00-01:00"},
        // An offset with seconds (local mean time of old dates) cannot be written; the time is
        // written in the offset that is, so the text still names the same moment.
        {"offset seconds east", instant::fixed(mar5at140709, 0, 53 * 60 + 28), "2025-03-05T15:00:09+00:53",
         "2025-03-05T15:00:09+00:53"},
        {"offset seconds west", instant::fixed(mar5at140709, 0, -(4 * 3600 + 56 * 60 + 2)),
         "2025-03-05T09:11:09-04:56", "2025-03-05T09:11:09-04:56"},
        {"offset under a minute", instant::fixed(mar5at140709, 0, -30), "2025-03-05T14:07:09Z",
         "2025-03-05T14:07:09Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatRfc3339(c.t), c.full) << c.label;
        EXPECT_EQ(formatRfc3339Seconds(c.t), c.wholeSeconds) << c.label;
        // The full text has to read back as the same second and nanosecond. The offset is left out
        // of the comparison because one with seconds in it does not survive being written.
        const auto back = parseRfc3339(c.full);
        ASSERT_TRUE(back.has_value()) << c.label;
        EXPECT_EQ(back->unixSeconds, c.t.unixSeconds) << c.label;
        EXPECT_EQ(back->nanos, c.t.nanos) << c.label;
    }
}

TEST(InstantParse, ValidForms) {
    // offset is in seconds east of UTC, so +05:30 is 19800 and -05:00 is -18000. Rows that name
    // the same moment in different zones share one unixSeconds value, which shows that the offset
    // is subtracted when reading.
    struct {
        const char* label;
        const char* text;
        std::int64_t unixSeconds;
        std::int32_t nanos;
        std::int32_t offset;
    } cases[] = {
        {"utc", "2025-03-05T14:07:09Z", mar5at140709, 0, 0},
        {"east", "2025-03-05T15:07:09+01:00", mar5at140709, 0, 3600},
        {"west", "2025-03-05T09:07:09-05:00", mar5at140709, 0, -18000},
        {"half hour", "2025-03-05T19:37:09+05:30", mar5at140709, 0, 19800},
        {"minus zero", "2025-03-05T14:07:09-00:00", mar5at140709, 0, 0},
        {"one digit fraction", "2025-03-05T14:07:09.5Z", mar5at140709, 500'000'000, 0},
        {"nine digit fraction", "2025-03-05T14:07:09.123456789Z", mar5at140709, 123'456'789, 0},
        {"digits past the ninth ignored", "2025-03-05T14:07:09.9999999999999Z", mar5at140709, 999'999'999, 0},
        {"fraction with offset", "2025-03-05T15:07:09.25+01:00", mar5at140709, 250'000'000, 3600},
        {"leap day", "2024-02-29T00:00:00Z", 1709164800, 0, 0},
        {"leap century", "2000-02-29T00:00:00Z", 951782400, 0, 0},
        {"zero instant", "0001-01-01T00:00:00Z", zeroInstantUnixSeconds, 0, 0},
        {"last second of a year", "2024-12-31T23:59:59Z", 1735689599, 0, 0},
    };
    for (const auto& c : cases) {
        const auto t = parseRfc3339(c.text);
        // An ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(t.has_value()) << c.label;
        EXPECT_EQ(t->unixSeconds, c.unixSeconds) << c.label;
        EXPECT_EQ(t->nanos, c.nanos) << c.label;
        EXPECT_EQ(t->offset, c.offset) << c.label;
        // Text carries no monotonic reading, so instants read from it are compared by wall clock.
        // The local flag is not checked here, because it depends on the zone of the machine
        // running the test.
        EXPECT_FALSE(t->hasMono) << c.label;
    }
}

TEST(InstantParse, RejectsMalformedText) {
    // Each row breaks one thing in an otherwise well-formed text. The date rows need real calendar
    // rules: 2100 is divisible by 100 but not by 400, so it has no February 29. A second of 60 is
    // refused as well, so leap seconds cannot be read.
    struct {
        const char* label;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"date only", "2025-03-05"},
        {"missing zone", "2025-03-05T14:07:09"},
        {"missing zone after fraction", "2025-03-05T14:07:09.5"},
        {"lowercase t", "2025-03-05t14:07:09Z"},
        {"lowercase z", "2025-03-05T14:07:09z"},
        {"space for T", "2025-03-05 14:07:09Z"},
        {"trailing junk after Z", "2025-03-05T14:07:09Zjunk"},
        {"trailing space after offset", "2025-03-05T14:07:09+01:00 "},
        {"leading space", " 2025-03-05T14:07:09Z"},
        {"seconds missing", "2025-03-05T14:07Z"},
        {"one-digit month", "2025-3-05T14:07:09Z"},
        {"letter in year", "2O25-03-05T14:07:09Z"},
        {"sign in day", "2025-03--5T14:07:09Z"},
        {"slashes", "2025/03/05T14:07:09Z"},
        {"month 0", "2025-00-05T14:07:09Z"},
        {"month 13", "2025-13-05T14:07:09Z"},
        {"day 0", "2025-03-00T14:07:09Z"},
        {"April 31", "2025-04-31T14:07:09Z"},
        {"Feb 30", "2024-02-30T14:07:09Z"},
        {"Feb 29, common year", "2025-02-29T14:07:09Z"},
        {"Feb 29, 2100", "2100-02-29T14:07:09Z"},
        {"hour 24", "2025-03-05T24:00:00Z"},
        {"minute 60", "2025-03-05T14:60:09Z"},
        {"leap second", "2025-03-05T14:07:60Z"},
        {"empty fraction", "2025-03-05T14:07:09.Z"},
        {"offset without colon", "2025-03-05T14:07:09+0100"},
        {"offset hours only", "2025-03-05T14:07:09+01"},
        {"offset with seconds", "2025-03-05T14:07:09+01:00:00"},
        {"offset hour 24", "2025-03-05T14:07:09+24:00"},
        {"offset minute 60", "2025-03-05T14:07:09+01:60"},
        {"offset letter", "2025-03-05T14:07:09+01:0a"},
        {"no sign", "2025-03-05T14:07:0901:00"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parseRfc3339(c.text).has_value()) << c.label << ": " << c.text;
    }
    // Kept out of the table because its rows are C strings, which would end at the NUL and read as
    // valid. The length 21 covers the 20 characters of the time and the NUL after them.
    EXPECT_FALSE(parseRfc3339(std::string_view("2025-03-05T14:07:09Z\0", 21)).has_value()) << "embedded NUL";
}

// Instants written with the offset the local zone has at that moment read back as local ones,
// so calendar arithmetic on them follows the zone's daylight-saving changes.
TEST(InstantParse, LocalZoneIsRecognisedByItsOffsetAtThatMoment) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Three Berlin rows for July 15 name the same moment, 10:00Z, with the offsets +02:00, Z and
    // -04:00. Just the first is local, so the flag depends on the written offset and not on the
    // moment alone.
    struct {
        const char* zone;
        const char* text;
        bool local;
    } cases[] = {
        {berlin, "2025-01-15T12:00:00+01:00", true},
        {berlin, "2025-07-15T12:00:00+02:00", true},
        {berlin, "2025-07-15T12:00:00+01:00", false},  // winter offset in summer
        {berlin, "2025-07-15T10:00:00Z", false},
        {berlin, "2025-07-15T06:00:00-04:00", false},
        {newYork, "2025-01-15T12:00:00-05:00", true},
        {newYork, "2025-07-15T12:00:00-04:00", true},
        {newYork, "2025-01-15T12:00:00-04:00", false},
        {newYork, "2025-07-15T18:00:00+02:00", false},
        // The hour repeated in autumn: both readings are local.
        {berlin, "2025-10-26T02:30:00+02:00", true},
        {berlin, "2025-10-26T02:30:00+01:00", true},
        {newYork, "2025-11-02T01:30:00-04:00", true},
        {newYork, "2025-11-02T01:30:00-05:00", true},
    };
    for (const auto& c : cases) {
        // The zone has to be set before the text is parsed, because the local flag is decided
        // while reading. The object lives for one pass of the loop, so the next row starts with
        // its own zone.
        scopedZone zone(c.zone);
        EXPECT_EQ(parsed(c.text).local, c.local) << c.zone << " " << c.text;
    }
}

TEST(InstantZone, LocalInstantsOnBothSidesOfTheChanges) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    //            Berlin                      New York
    // spring     2025-03-30 01:00Z +1 -> +2   2025-03-09 07:00Z -5 -> -4
    // autumn     2025-10-26 01:00Z +2 -> +1   2025-11-02 06:00Z -4 -> -5
    struct {
        const char* zone;
        std::int64_t change;  // first second of the new offset
        const char* before;   // one second before the change
        const char* after;    // at the change
    } cases[] = {
        {berlin, 1743296400, "2025-03-30T01:59:59+01:00", "2025-03-30T03:00:00+02:00"},
        {berlin, 1761440400, "2025-10-26T02:59:59+02:00", "2025-10-26T02:00:00+01:00"},
        {newYork, 1741503600, "2025-03-09T01:59:59-05:00", "2025-03-09T03:00:00-04:00"},
        {newYork, 1762063200, "2025-11-02T01:59:59-04:00", "2025-11-02T01:00:00-05:00"},
    };
    for (const auto& c : cases) {
        scopedZone zone(c.zone);
        // One second before the change and the change itself are the tightest pair around it, so a
        // conversion that switches offset one second early or late fails here.
        const instant before = toLocal(instant::utc(c.change - 1));
        const instant after = toLocal(instant::utc(c.change));
        EXPECT_TRUE(before.local && after.local);
        EXPECT_EQ(formatRfc3339(before), c.before) << c.zone;
        EXPECT_EQ(formatRfc3339(after), c.after) << c.zone;
        // A step across the change takes the new offset, in either direction.
        EXPECT_EQ(formatRfc3339(parsed(c.before) + seconds(1)), c.after) << c.zone;
        EXPECT_EQ(formatRfc3339(parsed(c.after) - seconds(1)), c.before) << c.zone;
        // The clock texts are far more than a second apart: Berlin jumps from 01:59:59 to 03:00:00
        // in spring and back from 02:59:59 to 02:00:00 in autumn. The difference still counts
        // elapsed time.
        EXPECT_EQ(after - before, seconds(1)) << c.zone;
    }
}

// The zero instant in a local zone falls in the zone's local mean time, whose offset has
// seconds; its text must still read back as the zero instant.
TEST(InstantZone, LocalZeroInstantReadsBackAsZero) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // One zone lies on each side of UTC. West of it the local date of the zero instant falls
    // before year 1, so writing and reading must both cope with year 0.
    for (const char* name : {berlin, newYork}) {
        scopedZone zone(name);
        const instant local = toLocal(instant::zero());
        const std::string text = formatRfc3339(local);
        EXPECT_TRUE(parsed(text).isZero()) << name << " " << text;
    }
}

TEST(InstantCalendar, LocalInstantNormalisesOutOfRangeFields) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone zone(berlin);
    // Out-of-range fields carry into the next larger one. Month 0 of 2025 is December 2024 and
    // month -12 is December 2023, so month -13 is November 2023. Day 0 is the last day of the
    // month before, which makes day -1 of March 2025 February 27. The offset belongs to the
    // resulting date: March 31 gets +02:00.
    struct {
        const char* label;
        civil fields;
        const char* expected;
    } cases[] = {
        {"plain", date(2025, 3, 5, 14, 7), "2025-03-05T14:07:00+01:00"},
        {"month 13", date(2024, 13, 1), "2025-01-01T00:00:00+01:00"},
        {"month 0", date(2025, 0, 15), "2024-12-15T00:00:00+01:00"},
        {"month -13", date(2025, -13, 1), "2023-11-01T00:00:00+01:00"},
        {"day 0 of March, common year", date(2025, 3, 0), "2025-02-28T00:00:00+01:00"},
        {"day 0 of March, leap year", date(2024, 3, 0), "2024-02-29T00:00:00+01:00"},
        {"day 0 of January", date(2025, 1, 0), "2024-12-31T00:00:00+01:00"},
        {"day 32 of January", date(2025, 1, 32), "2025-02-01T00:00:00+01:00"},
        {"day 32 of December", date(2024, 12, 32), "2025-01-01T00:00:00+01:00"},
        {"day -1", date(2025, 3, -1), "2025-02-27T00:00:00+01:00"},
        {"day 366", date(2025, 1, 366), "2026-01-01T00:00:00+01:00"},
        {"hour 24", date(2025, 3, 5, 24), "2025-03-06T00:00:00+01:00"},
        {"minute -1", date(2025, 3, 5, 0, -1), "2025-03-04T23:59:00+01:00"},
        {"into summer time", date(2025, 3, 31), "2025-03-31T00:00:00+02:00"},
        {"into winter time", date(2025, 10, 27), "2025-10-27T00:00:00+01:00"},
    };
    for (const auto& c : cases) {
        const instant t = localInstant(c.fields);
        EXPECT_TRUE(t.local) << c.label;
        EXPECT_EQ(formatRfc3339(t), c.expected) << c.label;
    }
}

TEST(InstantCalendar, SkippedAndRepeatedLocalTimes) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // A skipped time reads with the offset from before the change (so 02:30 lands an hour
    // later on the new clock); a repeated time gives its first occurrence.
    struct {
        const char* zone;
        civil fields;
        const char* expected;
    } cases[] = {
        {berlin, date(2025, 3, 30, 1, 59), "2025-03-30T01:59:00+01:00"},
        {berlin, date(2025, 3, 30, 2, 30), "2025-03-30T03:30:00+02:00"},
        {berlin, date(2025, 3, 30, 3, 0), "2025-03-30T03:00:00+02:00"},
        {berlin, date(2025, 10, 26, 1, 59), "2025-10-26T01:59:00+02:00"},
        {berlin, date(2025, 10, 26, 2, 30), "2025-10-26T02:30:00+02:00"},
        {berlin, date(2025, 10, 26, 3, 0), "2025-10-26T03:00:00+01:00"},
        {newYork, date(2025, 3, 9, 2, 30), "2025-03-09T03:30:00-04:00"},
        {newYork, date(2025, 3, 9, 3, 0), "2025-03-09T03:00:00-04:00"},
        {newYork, date(2025, 11, 2, 1, 30), "2025-11-02T01:30:00-04:00"},
        {newYork, date(2025, 11, 2, 2, 0), "2025-11-02T02:00:00-05:00"},
    };
    for (const auto& c : cases) {
        // Set before localInstant runs, since the civil fields have no zone of their own and are
        // read in the current one.
        scopedZone zone(c.zone);
        EXPECT_EQ(formatRfc3339(localInstant(c.fields)), c.expected) << c.zone << " " << c.expected;
    }
}

TEST(InstantCalendar, AddCalendarShiftsTheDateAndKeepsTheTimeOfDay) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // The shifted fields are normalised in the same way as in localInstant. January 31 plus one
    // month is February 31, which in a 28-day February is March 3, 31 days later. February 29,
    // 2024 plus one year becomes March 1, 2025. A result is not pulled back to the last day of the
    // month.
    struct {
        const char* zone;
        const char* from;
        std::int64_t years, months, days;
        const char* expected;
        duration length;  // expected - from
    } cases[] = {
        // 23- and 25-hour days
        {berlin, "2025-03-29T12:00:00+01:00", 0, 0, 1, "2025-03-30T12:00:00+02:00", hours(23)},
        {berlin, "2025-10-26T00:00:00+02:00", 0, 0, 1, "2025-10-27T00:00:00+01:00", hours(25)},
        {berlin, "2025-03-31T00:00:00+02:00", 0, 0, -1, "2025-03-30T00:00:00+01:00", -hours(23)},
        {newYork, "2025-03-09T00:00:00-05:00", 0, 0, 1, "2025-03-10T00:00:00-04:00", hours(23)},
        {newYork, "2025-11-02T00:00:00-04:00", 0, 0, 1, "2025-11-03T00:00:00-05:00", hours(25)},
        {newYork, "2025-03-03T00:00:00-05:00", 0, 0, 7, "2025-03-10T00:00:00-04:00", hours(167)},
        // month and year arithmetic normalises the date
        {berlin, "2025-01-31T09:15:00+01:00", 0, 1, 0, "2025-03-03T09:15:00+01:00", hours(24 * 31)},
        {berlin, "2024-02-29T00:00:00+01:00", 1, 0, 0, "2025-03-01T00:00:00+01:00", hours(24 * 366)},
        {berlin, "2025-01-01T00:00:00+01:00", 0, -1, 0, "2024-12-01T00:00:00+01:00", -hours(24 * 31)},
        {newYork, "2025-03-01T00:00:00-05:00", 0, 1, 0, "2025-04-01T00:00:00-04:00", hours(24 * 31 - 1)},
        // a fraction of the second is kept
        {newYork, "2025-06-01T08:00:00.25-04:00", 0, 0, 1, "2025-06-02T08:00:00.25-04:00", hours(24)},
    };
    for (const auto& c : cases) {
        scopedZone zone(c.zone);
        const instant from = parsed(c.from);
        // The shift works on the calendar, so noon stays noon across a clock change. Adding
        // hours(24) to noon on March 29 in Berlin would give 13:00 on March 30.
        const instant shifted = addCalendar(from, c.years, c.months, c.days);
        EXPECT_EQ(formatRfc3339(shifted), c.expected) << c.zone << " " << c.from;
        EXPECT_TRUE(shifted.local) << c.from;
        // Elapsed time shows what the date alone hides: a New York week with the spring change has
        // 7 x 24 - 1 = 167 hours, and the month from March 1 has 743.
        EXPECT_EQ(shifted - from, c.length) << c.zone << " " << c.from;
    }
}

TEST(InstantCalendar, FixedZoneShiftsByWholeDays) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Not the local zone: no daylight-saving change applies, whatever the machine's zone does.
    scopedZone zone(berlin);
    const instant from = parsed("2025-03-29T12:00:00+05:30");
    // Without this the test could pass or fail for the wrong reason: if +05:30 were taken as
    // local, the shift would follow Berlin's rules.
    ASSERT_FALSE(from.local);
    // The day from March 29 to March 30 contains Berlin's spring change, so wrongly using the
    // local zone would give 23 hours instead of 24.
    const instant shifted = addCalendar(from, 0, 0, 1);
    EXPECT_EQ(formatRfc3339(shifted), "2025-03-30T12:00:00+05:30");
    EXPECT_FALSE(shifted.local);
    EXPECT_EQ(shifted - from, hours(24));
}

TEST(InstantCalendar, ShiftOfAClockReadingIsANewWallInstant) {
    // The monotonic reading belongs to the moment it was taken; a shifted instant has none, or it
    // would compare equal to the reading it came from.
    const instant now = clockAt(mar5at140709, 5'000'000'000);
    const instant tomorrow = addCalendar(now, 0, 0, 1);
    EXPECT_FALSE(tomorrow.hasMono);
    // One side has no monotonic reading, so both comparisons fall back to the wall clock, where
    // the instants are about a day apart.
    EXPECT_TRUE(now < tomorrow);
    EXPECT_TRUE(addCalendar(now, 0, 0, -1) < now);
}

TEST(InstantCalendar, CivilFieldsAndWeekday) {
    // Weekdays count from 0 for Sunday, so Wednesday is 3. Fields are taken in the instant's own
    // offset: 1743292800 - 1800 is 23:30Z on Saturday, and one hour east that is already 00:30 on
    // Sunday. The second -1 needs division that rounds down, or the time before 1970 would come
    // out with negative fields.
    struct {
        const char* label;
        instant t;
        std::int64_t year, month, day, hour, minute, second;
        int weekday;
    } cases[] = {
        {"Wednesday in UTC", instant::utc(mar5at140709), 2025, 3, 5, 14, 7, 9, 3},
        {"west of UTC is still Tuesday", instant::fixed(1741132800, 0, -3600), 2025, 3, 4, 23, 0, 0, 2},
        {"east of UTC is already Sunday", instant::fixed(1743292800 - 1800, 0, 3600), 2025, 3, 30, 0, 30, 0, 0},
        {"before 1970", instant::utc(-1), 1969, 12, 31, 23, 59, 59, 3},
        {"zero instant is a Monday", instant::zero(), 1, 1, 1, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const civil got = civilOf(c.t);
        EXPECT_EQ(got.year, c.year) << c.label;
        EXPECT_EQ(got.month, c.month) << c.label;
        EXPECT_EQ(got.day, c.day) << c.label;
        EXPECT_EQ(got.hour, c.hour) << c.label;
        EXPECT_EQ(got.minute, c.minute) << c.label;
        EXPECT_EQ(got.second, c.second) << c.label;
        EXPECT_EQ(got.weekday, c.weekday) << c.label;
    }
}

TEST(InstantOrder, MonotonicReadingsDecideWhenBothHaveOne) {
    // wall clock   10:00:00 ----(clock set back one hour)---- 09:00:02
    // monotonic    100 s                                       102 s
    const instant first = clockAt(mar5at140709 + 3600, 100'000'000'000);
    // By the wall clock this reading is 3598 seconds before the first one; by the monotonic clock
    // it is 2 seconds after it. The checks below must see the latter.
    const instant second = clockAt(mar5at140709 + 2, 102'000'000'000);
    EXPECT_TRUE(first < second);
    EXPECT_EQ(second - first, seconds(2));
    EXPECT_EQ(first - second, -seconds(2));
    EXPECT_FALSE(first == second);

    // The same moment read twice with different wall clocks is one moment.
    const instant again = clockAt(mar5at140709 + 7200, 100'000'000'000);
    EXPECT_TRUE(first == again);

    // Against an instant from the file, which has no monotonic reading, the wall clock decides.
    const instant fromFile = instant::utc(mar5at140709 + 1800);
    // The wall clock places them at +2, +1800 and +3600 seconds, so second comes before fromFile
    // and fromFile before first, although first comes before second by monotonic reading. Which
    // clock decides is settled anew for each pair, so an order found for two instants says nothing
    // about a third of the other sort.
    EXPECT_TRUE(second < fromFile);
    EXPECT_TRUE(fromFile < first);
    EXPECT_EQ(first - fromFile, seconds(1800));
}

TEST(InstantOrder, ZoneDoesNotMatterToComparison) {
    // Same second and same 7 nanoseconds with three offsets. Equality and difference must ignore
    // the offset, which affects just how a time is shown.
    const instant utc = instant::utc(mar5at140709, 7);
    const instant east = instant::fixed(mar5at140709, 7, 3600);
    const instant west = instant::fixed(mar5at140709, 7, -18000);
    EXPECT_TRUE(utc == east && east == west);
    EXPECT_EQ(east - west, nanoseconds(0));
    // The seconds are equal, so the nanoseconds decide: 6 is before 7, whatever the offsets are.
    EXPECT_TRUE(instant::fixed(mar5at140709, 6, 3600) < west);
}

TEST(InstantOrder, AddingMovesWallAndMonotonicReadingTogether) {
    const instant t = clockAt(mar5at140709, 1'000);
    // nanos stays between 0 and 999'999'999 and the seconds take the sign. One nanosecond back
    // from a whole second gives the second before with 999'999'999, and 1.5 seconds back gives -2
    // seconds with 500'000'000.
    struct {
        const char* label;
        duration step;
        std::int64_t unixSeconds;
        std::int32_t nanos;
    } cases[] = {
        {"forward with carry", nanoseconds(1'999'999'999), mar5at140709 + 1, 999'999'999},
        {"backward with borrow", nanoseconds(-1), mar5at140709 - 1, 999'999'999},
        {"a whole day", hours(24), mar5at140709 + 86'400, 0},
        {"back a second and a half", -nanoseconds(1'500'000'000), mar5at140709 - 2, 500'000'000},
    };
    for (const auto& c : cases) {
        const instant moved = t + c.step;
        EXPECT_EQ(moved.unixSeconds, c.unixSeconds) << c.label;
        EXPECT_EQ(moved.nanos, c.nanos) << c.label;
        // The monotonic reading moves by the same step. If it stayed behind, the difference to t
        // below would be zero, because two instants with readings are compared by those alone. It
        // may go below zero, as it does when stepping back 1.5 seconds from 1'000 ns.
        EXPECT_EQ(moved.mono, 1'000 + c.step.count()) << c.label;
        EXPECT_EQ(moved - t, c.step) << c.label;
        EXPECT_EQ((t - c.step) + c.step, t) << c.label;
    }
}

TEST(InstantOrder, DifferencesSaturateInsteadOfOverflowing) {
    const instant now = instant::utc(mar5at140709, 250);
    // 9,223,372,035 seconds: the largest whole-second difference that is always representable.
    const instant farButRepresentable = instant::utc(mar5at140709 + 9'223'372'035, 250);
    constexpr auto maxMono = std::numeric_limits<std::int64_t>::max();
    // The zero instant is about 64 thousand million seconds before now, far beyond that limit, so
    // the result is pinned to the largest or smallest duration. In the last two rows the wall
    // times are equal, so a pinned result there can come just from the monotonic readings.
    struct {
        const char* label;
        instant a;
        instant b;
        duration expected;
    } cases[] = {
        {"now minus the zero instant", now, instant::zero(), duration::max()},
        {"the zero instant minus now", instant::zero(), now, duration::min()},
        {"clock reading minus the zero instant", clockAt(mar5at140709, 5), instant::zero(), duration::max()},
        {"zero minus zero", instant::zero(), instant::zero(), duration(0)},
        {"just within range", farButRepresentable, now, seconds(9'223'372'035)},
        {"just within range, negative", now, farButRepresentable, -seconds(9'223'372'035)},
        {"borrowing nanoseconds", instant::utc(1, 0), instant::utc(0, 999'999'999), nanoseconds(1)},
        {"monotonic readings far apart", clockAt(0, maxMono), clockAt(0, -maxMono), duration::max()},
        {"monotonic readings far apart, negative", clockAt(0, -maxMono), clockAt(0, maxMono), duration::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a - c.b, c.expected) << c.label;
    }
}

TEST(InstantOrder, AddingTheLargestDurationsSaturatesTheMonotonicReading) {
    // The starting reading has to be above zero: adding the maximum to zero would fit exactly and
    // never reach the limit.
    const instant t = clockAt(mar5at140709, 1'000'000);
    EXPECT_EQ((t + duration::max()).mono, std::numeric_limits<std::int64_t>::max());
    // The smallest duration has no positive counterpart, so subtracting cannot be done by negating
    // the step and adding it. The result must still stop at the upper limit.
    EXPECT_EQ((t - duration::min()).mono, std::numeric_limits<std::int64_t>::max());
    // The mirror case needs a reading below zero, so that adding the smallest duration passes the
    // lower limit.
    EXPECT_EQ((clockAt(0, -1'000'000) + duration::min()).mono, std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace lumbrel
