/*
 * Turns a list of days with their sums into an HTML table with one row per calendar week or month.
 * The days are first cut into groups, which are index ranges into the caller's list, so the list
 * must be in date order and outlive the call. Each group with a span then becomes a row of totals
 * and a small SVG strip, while neighbouring groups without one share a single line. All strips are
 * drawn against the same full scale, so column heights can be compared between rows.
 */
#include "ledger/report_page/html_calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ledger/report_page/html_timeline.h"
#include "ledger/time/date_text.h"

namespace lumbrel {

namespace {

constexpr const char* dateSeparator = " \xE2\x80\x93 ";  // U+2013 EN DASH between spaces
// Eight hours fill a day's column, as they fill a bar of the text report; a longer day widens
// the scale for all.
constexpr duration fullDay = std::chrono::hours(8);
constexpr double stripHeight = 22;

// Holds indices instead of copies of the days, so the strip and the row's name read the same list
// the sums came from.
struct group {
    std::size_t first = 0;  // day indices [first, last)
    std::size_t last = 0;
    activeIdle sums;
    bool touched = false;
};

// Counting calendar dates rather than hours keeps differences exact across days of 23 or 25 hours.
std::int64_t dayNumber(const instant& t) {
    const civil c = civilOf(t);
    return daysFromCivil(c.year, c.month, c.day);
}

// The week (its Monday's day number) or month (counted from year 0) a day belongs to.
std::int64_t groupKey(const pageDay& day, pageScale scale) {
    const civil c = civilOf(day.start);
    switch (scale) {
    case pageScale::weeks:
        // Steps back to Monday: Wednesday (3) gives (3 + 6) % 7 = 2 days, Sunday (0) gives 6.
        return daysFromCivil(c.year, c.month, c.day) - (c.weekday + 6) % 7;
    case pageScale::months:
        // The year is part of the key, so the same month of two years stays apart: December 2024
        // is 24299, January 2025 is 24300.
        return c.year * 12 + c.month - 1;
    case pageScale::days:
        break;
    }
    return daysFromCivil(c.year, c.month, c.day);
}

std::vector<group> groupsOf(const std::vector<pageDay>& days, pageScale scale) {
    std::vector<group> groups;
    std::int64_t key = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const std::int64_t dayKey = groupKey(days[i], scale);
        // The empty test has to come first: the initial key of 0 is no marker, as a real day or
        // month may have that number.
        if (groups.empty() || dayKey != key) {
            groups.push_back({i, i, {}, false});
            key = dayKey;
        }
        group& g = groups.back();
        g.last = i + 1;
        g.sums.active += days[i].sums.active;
        g.sums.idle += days[i].sums.idle;
        g.touched = g.touched || days[i].touched;
    }
    return groups;
}

// Named after the first day the group holds, so a week cut off by the start of the period carries
// that day's date, not its Monday's.
std::string groupName(const std::vector<pageDay>& days, const group& g, pageScale scale) {
    const std::string first = longDate(toLocal(days[g.first].start));
    switch (scale) {
    case pageScale::weeks:
        return "Week of " + first;
    case pageScale::months:
        // "Mar 5, 2025" gives "Mar 2025".
        return first.substr(0, 3) + first.substr(first.size() - 5);
    case pageScale::days:
        break;
    }
    return first;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A column per day, as tall as the day's Active time against `scale`.
std::string dayStrip(const std::vector<pageDay>& days, const group& g, pageScale scale, duration fullScale) {
    const double column = scale == pageScale::weeks ? 22 : 6;
    const double width = column * static_cast<double>(g.last - g.first);
    std::string svg = "<svg class=\"strip\" width=\"" + number(width) + "\" height=\"" + number(stripHeight) +
                      "\" viewBox=\"0 0 " + number(width) + " " + number(stripHeight) + "\" role=\"img\">";
    for (std::size_t i = g.first; i < g.last; ++i) {
        const pageDay& day = days[i];
        const double x = column * static_cast<double>(i - g.first);
        const double share = static_cast<double>(day.sums.active.count()) / static_cast<double>(fullScale.count());
        // Any Active time shows as at least one unit: against 8 hours, 4 hours is 11 of 22 high,
        // but one minute would be about 0.05 and vanish.
        const double height = day.sums.active.count() > 0 ? std::max(1.0, share * stripHeight) : 0.0;
        svg += "<g><title>" + weekdayDate(toLocal(day.start)) + " \xC2\xB7 Active " + elapsed(day.sums.active) +
               "</title><rect class=\"lane\" x=\"" + number(x) + "\" y=\"0\" width=\"" + number(column - 1) +
               "\" height=\"" + number(stripHeight) + "\"/>";
        if (height > 0) {
            // SVG's y grows downwards, so the bar starts at the strip height less its own to stand
            // on the bottom edge.
            svg += "<rect class=\"span k-active\" x=\"" + number(x) + "\" y=\"" + number(stripHeight - height) +
                   "\" width=\"" + number(column - 1) + "\" height=\"" + number(height) + "\"/>";
        }
        svg += "</g>";
    }
    return svg + "</svg>";
}

}  // namespace

// The end is excluded, so the difference is the number of days covered: 31 still gives days, 92
// weeks and 93 months.
pageScale scaleOf(const periodBounds& period) {
    const std::int64_t length = dayNumber(toLocal(period.end)) - dayNumber(toLocal(period.start));
    if (length <= daysUpTo) {
        return pageScale::days;
    }
    return length <= weeksUpTo ? pageScale::weeks : pageScale::months;
}

void appendCalendarRows(std::string& page, const std::vector<pageDay>& days, pageScale scale) {
    // Starting from 8 hours keeps the divisor in dayStrip above zero even when no day has Active
    // time. With a longest day of 10 hours, an 8-hour day fills 0.8 of the height.
    duration fullScale = fullDay;
    for (const pageDay& day : days) {
        fullScale = std::max(fullScale, day.sums.active);
    }
    const std::vector<group> groups = groupsOf(days, scale);
    const char* unit = scale == pageScale::weeks ? "week" : "month";
    char scaleNote[160];
    std::snprintf(scaleNote, sizeof scaleNote,
                  "Each column is a day; a full column is %s of Active time.", elapsed(fullScale).c_str());
    page += std::string("<h2>Active time by ") + unit + "</h2><p class=\"note\">" + scaleNote +
            "</p><table class=\"calendar\"><tr><th>" + (scale == pageScale::weeks ? "Week" : "Month") +
            "</th><th class=\"time\">Active</th><th class=\"time\">Idle</th><th>Days</th></tr>";
    // The header has no increment: a run of untouched groups moves the index past its end, a
    // touched group by one.
    for (std::size_t i = 0; i < groups.size();) {
        if (!groups[i].touched) {
            // A run of untouched weeks or months: one line, whatever its length.
            std::size_t end = i;
            while (end < groups.size() && !groups[end].touched) {
                ++end;
            }
            page += "<tr class=\"gap\"><td colspan=\"4\" class=\"muted\">No activity " +
                    longDate(toLocal(days[groups[i].first].start)) + dateSeparator +
                    longDate(toLocal(days[groups[end - 1].last - 1].start)) + "</td></tr>";
            i = end;
            continue;
        }
        const group& g = groups[i];
        page += "<tr class=\"group\"><td class=\"group-name\">" + groupName(days, g, scale) +
                "</td><td class=\"time group-active\">" + elapsed(g.sums.active) +
                "</td><td class=\"time group-idle\">" + elapsed(g.sums.idle) + "</td><td class=\"strip-cell\">" +
                dayStrip(days, g, scale, fullScale) + "</td></tr>";
        ++i;
    }
    if (groups.empty()) {
        page += "<tr><td colspan=\"4\" class=\"muted\">No activity in this period.</td></tr>";
    }
    page += "</table>";
}

}  // namespace lumbrel
