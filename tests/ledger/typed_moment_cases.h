/*
 * Gives tests a table of typed texts, grouped by time zone, each with the moment or the refusal it
 * should produce. A test makes one group's zone the local zone, reads each text with the row's
 * dateAlone value, then compares the outcome with the expected text. The rows are valid only under
 * their own zone, because the same digits can be skipped in one place and ordinary in another. The
 * table is constant and shared, so running one group leaves the others unaffected.
 */
#pragma once
// Local times typed around each zone's daylight-saving changes, and what they read as: shared by
// the native tests (which set the zone themselves) and the Windows tests (which run once per zone
// that ctest puts in TZ).

#include <string_view>
#include <vector>

#include "ledger/time/local_moment.h"

namespace lumbrel::testing {

// One typed text and its outcome. The pointers refer to string literals, which last for the whole
// run, so rows can be copied freely.
struct typedMomentCase {
    const char* label;
    const char* text;
    // Decides what a date without a time means: dayStart is the first moment of that day, dayEnd
    // the first moment of the next. In Berlin 2025-03-30 gives 2025-03-30T00:00:00+01:00 or
    // 2025-03-31T00:00:00+02:00. Where a time was typed, the expected moment is that time under
    // either value.
    dateAlone alone;
    const char* expected;  // the moment as the history file writes it, or the refusal's text
    // Says which of the two kinds of text expected holds, so a refusal cannot pass for a moment.
    bool refused;
};

// The zone must be in force before its cases are read: 02:15 on 2025-03-09 is refused in New York,
// but Berlin's clocks do not change until 2025-03-30.
struct zoneMoments {
    std::string_view tz;
    std::vector<typedMomentCase> cases;
};

// Short names that keep the rows below readable. Being constexpr at namespace scope, they are
// private to each source file that includes this header.
constexpr dateAlone dayStart = dateAlone::dayStart;
constexpr dateAlone dayEnd = dateAlone::dayEnd;

// Europe/Berlin, 2025:
//   spring   01:59:59+01:00 -> 03:00:00+02:00   02:00 to 02:59 never show
//   autumn   02:59:59+02:00 -> 02:00:00+01:00   02:00 to 02:59 show twice
// America/New_York, 2025:
//   spring   01:59:59-05:00 -> 03:00:00-04:00
//   autumn   01:59:59-04:00 -> 01:00:00-05:00
// America/Santiago, 2025: the clocks go forward at midnight, so 2025-09-07 begins at 01:00.
// Australia/Lord_Howe, 2025: half an hour forward, 02:00 -> 02:30.
inline const std::vector<zoneMoments>& typedMomentsByZone() {
    // Built on the first call and kept until the program ends. A refusal writes the hour with two
    // digits, so 2:00 is reported as 02:00, and names the time at which the jump began, not the
    // one typed: 02:59:59 still says 02:00. An offset picks between two showings: 01:30Z is
    // 02:30+01:00, the second. The 25-hour day runs from 2025-10-25T22:00Z to 2025-10-26T23:00Z.
    static const std::vector<zoneMoments> zones = {
        {"Europe/Berlin",
         {
             {"a skipped time", "2025-03-30 02:30", dayStart,
              "02:30 does not exist on 2025-03-30: clocks went forward at 02:00", true},
             {"the first skipped second, typed with one hour digit", "2025-03-30 2:00", dayEnd,
              "02:00 does not exist on 2025-03-30: clocks went forward at 02:00", true},
             {"the last skipped second", "2025-03-30 02:59:59", dayStart,
              "02:59:59 does not exist on 2025-03-30: clocks went forward at 02:00", true},
             {"the second before the jump", "2025-03-30 01:59:59", dayStart, "2025-03-30T01:59:59+01:00", false},
             {"the time the clocks jump to", "2025-03-30 03:00", dayStart, "2025-03-30T03:00:00+02:00", false},
             {"the day of the jump alone, as a start", "2025-03-30", dayStart, "2025-03-30T00:00:00+01:00", false},
             {"the day of the jump alone, as an end", "2025-03-30", dayEnd, "2025-03-31T00:00:00+02:00", false},
             {"a repeated time is its first showing", "2025-10-26 02:30", dayStart, "2025-10-26T02:30:00+02:00",
              false},
             {"the first showing by its offset", "2025-10-26 02:30+02:00", dayStart, "2025-10-26T02:30:00+02:00",
              false},
             {"the second showing by its offset", "2025-10-26 02:30+01:00", dayEnd, "2025-10-26T02:30:00+01:00",
              false},
             {"an offset after a space", "2025-10-26 02:30 +01:00", dayEnd, "2025-10-26T02:30:00+01:00", false},
             {"UTC written Z", "2025-10-26T01:30Z", dayStart, "2025-10-26T02:30:00+01:00", false},
             {"the last second of summer time", "2025-10-26 02:59:59", dayStart, "2025-10-26T02:59:59+02:00",
              false},
             {"the day of the repeat as an end: 25 hours long", "2025-10-26", dayEnd, "2025-10-27T00:00:00+01:00",
              false},
         }},
        {"America/New_York",
         {
             {"a skipped time", "2025-03-09 2:15", dayStart,
              "02:15 does not exist on 2025-03-09: clocks went forward at 02:00", true},
             {"the time the clocks jump to", "2025-03-09 03:00", dayEnd, "2025-03-09T03:00:00-04:00", false},
             {"a repeated time is its first showing", "2025-11-02 1:30", dayStart, "2025-11-02T01:30:00-04:00",
              false},
             {"the second showing by its offset", "2025-11-02 01:30-05:00", dayStart, "2025-11-02T01:30:00-05:00",
              false},
             {"a date alone as an end, before the repeat", "2025-11-01", dayEnd, "2025-11-02T00:00:00-04:00", false},
         }},
        {"America/Santiago",
         {
             {"a skipped time just after midnight", "2025-09-07 00:30", dayStart,
              "00:30 does not exist on 2025-09-07: clocks went forward at 00:00", true},
             {"the day that has no midnight begins at one", "2025-09-07", dayStart, "2025-09-07T01:00:00-03:00",
              false},
             {"and the day before ends there", "2025-09-06", dayEnd, "2025-09-07T01:00:00-03:00", false},
         }},
        {"Australia/Lord_Howe",
         {
             {"half an hour skipped", "2025-10-05 02:15", dayStart,
              "02:15 does not exist on 2025-10-05: clocks went forward at 02:00", true},
             {"the time the clocks jump to", "2025-10-05 02:30", dayStart, "2025-10-05T02:30:00+11:00", false},
         }},
    };
    // Returned by reference to the one static table, so callers may keep references to its rows.
    return zones;
}

}  // namespace lumbrel::testing
