/*
 * Prints dates and times as short fixed-form text. Functions given an instant split it with
 * `civilOf` first, so the fields follow the offset it carries; the others take fields already
 * split. `dayAndMinute` and `fileStampText` build on the two plain date functions, so a change to
 * those shows in both.
 */
#include "ledger/time/date_text.h"

#include <cinttypes>
#include <cstdio>

namespace lumbrel {

namespace {

// Fixed English names: the reports read the same on every machine, whatever its locale.
constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by `civil::weekday`, which `civilOf` counts from Sunday as 0.
constexpr const char* weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The month must be 1 to 12, as `civilOf` gives it; it is not normalised here.
const char* monthName(const civil& c) {
    return monthNames[c.month - 1];
}

}  // namespace

std::string longDate(const instant& t) {
    const civil c = civilOf(t);
    char text[48];
    std::snprintf(text, sizeof text, "%s %" PRId64 ", %04" PRId64, monthName(c), c.day, c.year);
    return text;
}

std::string weekdayDate(const instant& t) {
    const civil c = civilOf(t);
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02" PRId64, weekdayNames[c.weekday], monthName(c), c.day);
    return text;
}

std::string monthDayTime(const instant& t) {
    const civil c = civilOf(t);
    char text[48];
    std::snprintf(text, sizeof text, "%s %02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64, monthName(c), c.day,
                  c.hour, c.minute, c.second);
    return text;
}

std::string monthAndDay(std::int64_t month, std::int64_t day) {
    return std::string(monthNames[month - 1]) + " " + std::to_string(day);
}

std::string dayAndMinute(const instant& t) {
    const civil c = civilOf(t);
    char text[32];
    // The leading space separates the time from the day, which is put in front below.
    std::snprintf(text, sizeof text, " %02" PRId64 ":%02" PRId64, c.hour, c.minute);
    return monthAndDay(c.month, c.day) + text;
}

std::string isoDateText(const civil& c) {
    char text[48];
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02" PRId64 "-%02" PRId64, c.year, c.month, c.day);
    return text;
}

std::string fileStampText(const civil& c) {
    char text[48];
    std::snprintf(text, sizeof text, " %02" PRId64 "%02" PRId64 "%02" PRId64, c.hour, c.minute, c.second);
    return isoDateText(c) + text;
}

}  // namespace lumbrel
