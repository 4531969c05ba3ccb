/*
 * Converts between calendar dates, RFC 3339 text and nanoseconds since 1970, with Win32 doing the
 * calendar arithmetic. Dates and instants both pass through a signed count of 100 ns ticks since
 * 1601, made by ticksOf and read back by timeOf. Date steps go through addDays, which also works
 * out the weekday afresh. The functions share no changing state, so they can be called in any
 * order.
 */
#include "tests/e2e/calendar.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <regex>

namespace lumbrel::e2e {
namespace {

constexpr std::int64_t ticksPerDay = 864'000'000'000;  // 100 ns ticks
// From 1601, where FILETIME counts, to 1970: nanoseconds since 1601 would not fit 64 bits.
constexpr std::int64_t unixEpochTicks = 116'444'736'000'000'000;

// SystemTimeToFileTime ignores wDayOfWeek, so callers may leave it unset.
std::int64_t ticksOf(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return static_cast<std::int64_t>((ULONGLONG{file.dwHighDateTime} << 32) | file.dwLowDateTime);
}

// The way back from ticks fills in wDayOfWeek, which is where the weekday of a computed date comes
// from.
SYSTEMTIME timeOf(std::int64_t ticks) {
    FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME time{};
    FileTimeToSystemTime(&file, &time);
    return time;
}

civilDate dateOf(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wDayOfWeek};
}

SYSTEMTIME noonOf(civilDate date) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(date.year);
    time.wMonth = static_cast<WORD>(date.month);
    time.wDay = static_cast<WORD>(date.day);
    time.wHour = 12;
    return time;
}

}  // namespace

civilDate localToday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return dateOf(now);
}

// The ticks carry no time zone, so each day is exactly 24 hours, even where local clocks change.
// The weekday passed in is not used. Negative days go back.
civilDate addDays(civilDate date, int days) {
    return dateOf(timeOf(ticksOf(noonOf(date)) + days * ticksPerDay));
}

// Relies on date.weekday being right: Monday (1) gives 0 days back, Wednesday (3) gives 2 and
// Sunday (0) gives 6, the Monday before it.
civilDate mondayOf(civilDate date) {
    return addDays(date, -((date.weekday + 6) % 7));
}

// One day back from the first of the next month, so leap years need no case here: for February
// 2024, March 1 less a day is February 29.
civilDate lastOfMonth(civilDate date) {
    civilDate next = date;
    next.day = 1;
    next.month = date.month == 12 ? 1 : date.month + 1;
    next.year = date.month == 12 ? date.year + 1 : date.year;
    return addDays(next, -1);
}

std::string headerDate(civilDate date) {
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(months[static_cast<size_t>(date.month - 1)]) + " " + std::to_string(date.day) + ", " +
           std::to_string(date.year);
}

std::string isoDate(civilDate date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<std::int64_t> utcNanoseconds(std::string_view instant) {
    static const std::regex format{
        R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:(Z)|([+-])(\d{2}):(\d{2})))"};
    std::cmatch parts;
    if (!std::regex_match(instant.data(), instant.data() + instant.size(), parts, format)) {
        return std::nullopt;
    }
    const auto number = [&](int i) { return std::stoi(parts[i].str()); };
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(number(1));
    time.wMonth = static_cast<WORD>(number(2));
    time.wDay = static_cast<WORD>(number(3));
    time.wHour = static_cast<WORD>(number(4));
    time.wMinute = static_cast<WORD>(number(5));
    time.wSecond = static_cast<WORD>(number(6));
    std::int64_t nanoseconds = (ticksOf(time) - unixEpochTicks) * 100;
    if (parts[7].matched) {
        std::string fraction = parts[7].str();
        // Pads on the right to nine digits, so that the fraction reads as nanoseconds: ".5"
        // becomes 500000000.
        fraction.resize(9, '0');
        nanoseconds += std::stoll(fraction);
    }
    if (!parts[8].matched) {
        const std::int64_t offset = (number(10) * 60 + number(11)) * 60 * nanosecondsPerSecond;
        // A zone ahead of UTC reaches the same clock time earlier, so 10:15+01:00 is 09:15 UTC.
        nanoseconds += parts[9].str() == "+" ? -offset : offset;
    }
    return nanoseconds;
}

std::int64_t nowUtcNanoseconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<std::int64_t>((ULONGLONG{now.dwHighDateTime} << 32) | now.dwLowDateTime) - unixEpochTicks) * 100;
}

std::string utcInstant(std::int64_t nanoseconds) {
    const SYSTEMTIME time = timeOf(nanoseconds / 100 + unixEpochTicks);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

std::string localClockToTheMinute(std::int64_t nanoseconds) {
    // Half a minute is added because the format below cuts the seconds off: 10:04:30 gives 10:05,
    // 10:04:29 gives 10:04.
    const SYSTEMTIME utc = timeOf((nanoseconds + 30 * nanosecondsPerSecond) / 100 + unixEpochTicks);
    SYSTEMTIME local{};
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.wHour, local.wMinute);
    return text;
}

}  // namespace lumbrel::e2e
