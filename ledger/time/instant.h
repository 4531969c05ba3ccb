#pragma once
// Instants and durations.
//
// An instant is a wall-clock value with nanosecond precision plus the UTC offset it carries.
// Instants taken from the clock also carry a reading of a monotonic clock that keeps counting
// through sleep; when both sides of a comparison or difference have one, that reading decides,
// so a change of the system clock disturbs neither sampling nor the save interval. Instants read
// from the history file have no monotonic reading and compare by their wall-clock value.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumbrel {

// Signed 64-bit nanoseconds.
using duration = std::chrono::nanoseconds;

// Unix seconds of the zero instant, 0001-01-01T00:00:00Z.
inline constexpr std::int64_t zeroInstantUnixSeconds = -62135596800;

struct instant {
    std::int64_t unixSeconds = zeroInstantUnixSeconds;  // wall clock, whole seconds since 1970 UTC
    std::int32_t nanos = 0;                             // 0 to 999,999,999
    std::int32_t offset = 0;   // seconds east of UTC that this instant is shown and written in
    bool local = false;        // the offset is the machine's local zone's at this instant
    bool hasMono = false;
    std::int64_t mono = 0;     // monotonic nanoseconds, meaningful only with hasMono

    // The zero instant: year 1, January 1, midnight UTC.
    static instant zero() { return instant{}; }
    bool isZero() const { return unixSeconds == zeroInstantUnixSeconds && nanos == 0; }

    // Wall clock only, in UTC; no monotonic reading.
    static instant utc(std::int64_t unixSeconds, std::int32_t nanos = 0);
    // Wall clock with a fixed offset (not the local zone); no monotonic reading.
    static instant fixed(std::int64_t unixSeconds, std::int32_t nanos, std::int32_t offsetSeconds);
};

// Ordering and equality of moments: by monotonic readings when both have one, else by wall clock.
// Zone and offset do not matter (the same moment written in two zones is equal).
std::strong_ordering operator<=>(const instant& a, const instant& b);
bool operator==(const instant& a, const instant& b);

// a - b, by monotonic readings when both have one, else by wall clock; saturates at the limits.
duration operator-(const instant& a, const instant& b);
// Moves both the wall clock and the monotonic reading; a local instant gets the local offset of
// its new moment (a step across a daylight-saving change changes the offset it is written with).
instant operator+(const instant& a, duration d);
instant operator-(const instant& a, duration d);

// Calendar date and time of day, as fields that may be out of range before normalisation.
struct civil {
    std::int64_t year = 1;
    std::int64_t month = 1;   // 1 to 12 when normal
    std::int64_t day = 1;     // 1 to 31 when normal
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t nanos = 0;
    int weekday = 0;          // filled by civilOf: 0 Sunday, 1 Monday ... 6 Saturday
};

// The calendar date and time of `t` in the zone it carries.
civil civilOf(const instant& t);
// The same moment in the machine's local zone (keeps the monotonic reading).
instant toLocal(const instant& t);
// The instant of a local calendar date and time, normalised: month 13 is January of the next
// year, day 0 the last day of the month before, and so on. A time that a daylight-saving change
// skips is read with the offset in force before the change; a repeated time gives its first
// occurrence.
instant localInstant(civil c);
// Like localInstant, in a fixed zone of `offsetSeconds`.
instant fixedInstant(civil c, std::int32_t offsetSeconds);
// A calendar shift of `t` in its own zone (local or fixed), keeping its time of day.
instant addCalendar(const instant& t, std::int64_t years, std::int64_t months, std::int64_t days);

// a / b rounded towards negative infinity, for days and hours before 1970 too.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

// Day count and civil date conversion (proleptic Gregorian), exact for any 64-bit range we use.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// RFC 3339 text as the history file writes it: fraction only when non-zero, trailing zeros
// removed; "Z" for a zero offset, else "+hh:mm". An offset with seconds (local mean time) is cut
// to whole minutes and the time written in that offset, so the text names the same moment.
std::string formatRfc3339(const instant& t);
// The same, appended to `out` without a string of its own.
void appendRfc3339(std::string& out, const instant& t);
// RFC 3339 to the whole second, as the CSV writes it.
std::string formatRfc3339Seconds(const instant& t);
// Parses the history file's instant form. Digits beyond the ninth of a fraction are ignored.
// An instant with a numeric offset equal to the local zone's offset at that moment is local.
std::optional<instant> parseRfc3339(std::string_view text);
// The same for runs of nearby instants, with the local offsets kept in `offsets` between calls.
class localOffsets;
std::optional<instant> parseRfc3339(std::string_view text, localOffsets& offsets);

}  // namespace lumbrel
