#pragma once
// Dates and instants as the tests expect to see them: today's local date (the driver runs in
// the same time zone as the program) and RFC 3339 instants from the history file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumbrel::e2e {

struct civilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;  // 0 Sunday to 6 Saturday
};

civilDate localToday();
civilDate addDays(civilDate date, int days);
civilDate mondayOf(civilDate date);
civilDate lastOfMonth(civilDate date);

// "Mar 5, 2025", as report headers print a date.
std::string headerDate(civilDate date);
// "2025-03-05", as export file names carry it.
std::string isoDate(civilDate date);

// Nanoseconds since 1970-01-01 UTC; none when the text is not an RFC 3339 instant.
std::optional<std::int64_t> utcNanoseconds(std::string_view instant);
std::int64_t nowUtcNanoseconds();
// An RFC 3339 instant in UTC, to the whole second.
std::string utcInstant(std::int64_t nanoseconds);
// "10:05": the local time of day of an instant, to the nearest minute.
std::string localClockToTheMinute(std::int64_t nanoseconds);

inline constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

}  // namespace lumbrel::e2e
