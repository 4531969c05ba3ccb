/*
 * Builds the whole page as one string. The ledger is first reduced to the spans that touch the
 * period; days, time by task and lane order are derived from those, and the append functions then
 * add their sections in page order, each closing the elements it opens. The kept spans are still
 * whole, so code that sums or lists them has to clip them to the period. Names from the history
 * pass through htmlText before they enter a table.
 */
#include "companion/html_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "companion/html_page_style.h"
#include "companion/html_text.h"
#include "companion/html_timeline.h"
#include "ledger/time/date_text.h"
#include "ledger/reports.h"

namespace lumbrel {

namespace {

constexpr const char* dateSeparator = " \xE2\x80\x93 ";  // U+2013 EN DASH between spaces
// Eight hours fill a bar, as in the text report; a longer day widens the scale for all days.
constexpr duration fullBar = std::chrono::hours(8);

struct reportDay {
    instant start;
    instant end;
    duration active{0};
};

// The days of the Hours report, each with its end, which a clock change moves.
std::vector<reportDay> daysOf(const spanView& spans, const periodBounds& period, const instant& now) {
    std::vector<reportDay> days;
    for (const dayTotals& day : totalsByDay(spans, period, now)) {
        // The end is found through the calendar, not by adding 24 hours, which would miss the next
        // day's start when the clocks change.
        days.push_back({day.start, nextDayStart(day.start), day.sums.active});
    }
    return days;
}

// Adds up only the part of each span inside the period: for a period that starts at midnight, a
// span from 23:00 to 01:00 counts as one hour. It serves the kinds whose sums appendTotals does
// not take from totals.
duration kindTime(const spanView& spans, const periodBounds& period, spanKind k) {
    duration sum{0};
    for (const entry& e : spans) {
        const clippedSpan clipped = overlap(e, period.start, period.end);
        if (e.Kind == k && !clipped.empty()) {
            sum += clipped.length();
        }
    }
    return sum;
}

// Busiest task first, then the lanes that hold no Active time, by name.
std::vector<std::string> laneOrder(const spanView& spans, const std::map<std::string, duration>& activeByLabel) {
    std::vector<std::string> order;
    for (auto& [name, total] : rankedTotals(activeByLabel)) {
        order.push_back(std::move(name));
    }
    // The set both sorts the names and drops repeats, since a label can come up once for every
    // span that carries it.
    std::set<std::string, std::less<>> rest;
    for (const entry& e : spans) {
        // Labels with Active time already have their lane, so no name is listed twice. With Active
        // time for Code (3 h) and Mail (1 h) and an idle span labelled Break, the order is Code,
        // Mail, Break.
        if (!activeByLabel.contains(std::string(label(e)))) {
            rest.emplace(label(e));
        }
    }
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

// The class from kindClass also forms the id of each value, so renaming a class changes the ids in
// the page as well.
void appendTotals(std::string& page, const spanView& spans, const periodBounds& period) {
    const activeIdle sums = totals(spans, period.start, period.end, -1);
    const std::pair<spanKind, duration> cards[] = {
        {kind::active, sums.active},
        {kind::idle, sums.idle},
        {kind::away, kindTime(spans, period, kind::away)},
        {kind::paused, kindTime(spans, period, kind::paused)},
    };
    page += "<section class=\"totals\">";
    for (const auto& [k, total] : cards) {
        page += std::string("<div class=\"total ") + kindClass(k) + "\"><span class=\"name\">" + std::string(kindText(k)) +
                "</span><span class=\"value\" id=\"total-" + kindClass(k) + "\">" + elapsed(total) +
                "</span></div>";
    }
    page += "</section>";
}

void appendTimelines(std::string& page, const spanView& spans, const std::vector<reportDay>& days,
                     const std::vector<std::string>& lanes) {
    page += "<h2>Timeline</h2><div class=\"legend\">";
    // The same kinds in the same order as the total cards, with the same class names.
    for (const spanKind k : {kind::active, kind::idle, kind::away, kind::paused}) {
        page += std::string("<span><span class=\"swatch ") + kindClass(k) + "\"></span>" + std::string(kindText(k)) +
                "</span>";
    }
    page += "</div>";
    for (const reportDay& day : days) {
        page += "<section class=\"day\"><h3><span>" + weekdayDate(toLocal(day.start)) +
                "</span><span class=\"sum\">Active " + elapsed(day.active) + "</span>";
        // Days are drawn at their real length; say why one is shorter or longer than the rest.
        const double hours =
            static_cast<double>(std::chrono::duration_cast<std::chrono::minutes>(day.end - day.start).count()) / 60.0;
        // The comparison is exact because whole minutes are divided: 1440 / 60.0 is precisely 24.
        // A day of 1380 minutes gives 23 and one of 1410 gives 23.5, and %g prints both without
        // trailing zeros.
        if (hours != 24) {
            char note[64];
            std::snprintf(note, sizeof note, "%g-hour day (clock change)", hours);
            page += std::string("<span class=\"note\">") + note + "</span>";
        }
        page += "</h3>";
        // Every day gets the full lane list, not just the lanes it uses. An empty result means
        // there is nothing to draw, and the day keeps its heading with a short notice below.
        const std::string svg = dayTimelineSvg(spans, day.start, day.end, lanes);
        page += svg.empty() ? "<p class=\"empty\">No activity.</p>" : svg;
        page += "</section>";
    }
}

void appendHoursPerDay(std::string& page, const std::vector<reportDay>& days) {
    // Starting from fullBar keeps the divisor above zero and lets no bar pass 100%. If the longest
    // day has 6 hours, its bar is 75.00% wide; if it has 10, that day fills the bar and an 8-hour
    // day gets 80.00%.
    duration scale = fullBar;
    for (const reportDay& day : days) {
        scale = std::max(scale, day.active);
    }
    page += "<h2>Active time by day</h2><table class=\"hours\"><tr><th>Day</th><th class=\"time\">Active</th>"
            "<th></th></tr>";
    for (const reportDay& day : days) {
        const double percent = 100.0 * static_cast<double>(day.active.count()) / static_cast<double>(scale.count());
        char width[32];
        std::snprintf(width, sizeof width, "%.2f%%", percent);
        page += "<tr><td class=\"day-name\">" + weekdayDate(toLocal(day.start)) + "</td><td class=\"time day-active\">" +
                elapsed(day.active) + "</td><td class=\"bar-cell\">";
        // A day without Active time keeps its empty cell, so the table row still has three
        // columns.
        if (day.active.count() > 0) {
            page += std::string("<div class=\"bar\" style=\"width:") + width + "\"></div>";
        }
        page += "</td></tr>";
    }
    page += "</table>";
}

// A ranked table of Active time, at most `limit` rows.
void appendRanking(std::string& page, std::string_view title, std::string_view nameHeading, std::string_view rowClass,
                   const std::map<std::string, duration>& sums, std::size_t limit) {
    // The title, the heading and the row class go into the page unescaped, so they must be fixed
    // text that is valid markup. Only the ranked names are escaped.
    page += "<div><h2>" + std::string(title) + "</h2><table><tr><th class=\"time\">Active</th><th>" +
            std::string(nameHeading) + "</th></tr>";
    if (sums.empty()) {
        page += "<tr><td colspan=\"2\" class=\"muted\">No tracked activity in this period.</td></tr>";
    }
    std::size_t rows = 0;
    for (const auto& [name, total] : rankedTotals(sums)) {
        // Compares the count before raising it: with a limit of 2, rows 0 and 1 are written and
        // the third name ends the loop. A limit equal to the number of sums therefore shows them
        // all.
        if (rows++ == limit) {
            break;
        }
        page += "<tr class=\"" + std::string(rowClass) + "\"><td class=\"time\">" + elapsed(total) +
                "</td><td class=\"name\">" + htmlText(name) + "</td></tr>";
    }
    page += "</table></div>";
}

void appendLatestSpans(std::string& page, const spanView& spans, const periodBounds& period) {
    page += "<h2>Latest activity</h2><table class=\"latest\"><tr><th class=\"time\">Start</th>"
            "<th class=\"time\">Length</th><th>Kind</th><th>Task</th><th>Application</th></tr>";
    std::size_t rows = 0;
    for (const activityRow& row : latestActivity(spans, period)) {
        if (rows == htmlLatestSpans) {
            break;
        }
        // Start and length come from the clipped part, while kind, task and application come from
        // the span itself. A span that began before the period is thus listed from the period's
        // start.
        const entry& e = row.span;
        page += "<tr><td class=\"time\">" + monthDayTime(toLocal(row.clipped.start)) + "</td><td class=\"time\">" +
                elapsed(row.clipped.length()) + "</td><td class=\"time\"><span class=\"dot " + kindClass(e.Kind) +
                "\"></span>" + htmlText(kindText(e.Kind)) + "</td><td class=\"name\">" + htmlText(label(e)) +
                "</td><td class=\"name\">" + htmlText(e.App) + "</td></tr>";
        // The count serves twice: it stops the list at htmlLatestSpans, and a zero after the loop
        // brings the notice row.
        ++rows;
    }
    if (rows == 0) {
        page += "<tr><td colspan=\"5\" class=\"muted\">No activity in this period.</td></tr>";
    }
    page += "</table>";
}

}  // namespace

std::string htmlReport(const ledger& l, const periodBounds& period, const instant& now) {
    // Only the spans that touch the period: every section below scans them, some once per day.
    closedSpans touching;
    for (const entry& e : l.entries()) {
        if (!overlap(e, period.start, period.end).empty()) {
            touching.push_back(e);
        }
    }
    const spanView spans(touching, std::nullopt);
    const std::vector<reportDay> days = daysOf(spans, period, now);
    // Shared by the lane order and the task table, so both rank tasks by the same sums.
    const std::map<std::string, duration> byTask = activeTimeByTask(spans, period);
    // The period's end is exclusive, so one nanosecond is taken off to name its last day: a period
    // from 1 May 00:00 to 8 May 00:00 reads as 1 May to 7 May.
    const std::string dates =
        longDate(toLocal(period.start)) + dateSeparator + longDate(toLocal(period.end - std::chrono::nanoseconds(1)));

    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Working time " + dates + "</title><style>";
    // The style sheet is written into the page, so the report needs no separate style file beside
    // it.
    page += htmlPageStyle;
    page += "</style></head><body><main><header><h1>Orvane Lumbrel by Mirt</h1><div class=\"period\" id=\"period\">" +
            dates + "</div></header>";
    appendTotals(page, spans, period);
    appendTimelines(page, spans, days, laneOrder(spans, byTask));
    appendHoursPerDay(page, days);
    // This element holds the two ranking tables, each a div of its own, and is closed right after
    // them.
    page += "<div class=\"columns\">";
    appendRanking(page, "Active time by task", "Task", "task", byTask, byTask.size());
    appendRanking(page, "Top applications", "Application", "app", activeTimeByApp(spans, period),
                  htmlTopApplications);
    page += "</div>";
    appendLatestSpans(page, spans, period);
    page += "<footer>All times are local. Made by lumbrel on " + longDate(toLocal(now)) + " at " +
            clockTime(toLocal(now)) + ".</footer></main></body></html>\n";
    return page;
}

}  // namespace lumbrel
