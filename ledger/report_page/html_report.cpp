/*
 * Builds the whole report page by appending HTML to one string. htmlReport works out the page
 * scale, the per-day data and the Active time per task once, then hands them to helpers that each
 * append a section, so the order of the calls is the order on the page. A short period gets day
 * timelines and an hours table; the longer scales get calendar rows instead. The rankings and the
 * latest spans come from the same functions as the text reports, and names from the history go
 * through htmlText on their way in.
 */
#include "ledger/report_page/html_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ledger/report_page/html_calendar.h"
#include "ledger/report_page/html_days.h"
#include "ledger/report_page/html_page_style.h"
#include "ledger/report_page/html_text.h"
#include "ledger/report_page/html_timeline.h"
#include "ledger/time/date_text.h"
#include "ledger/reports.h"

namespace lumbrel {

namespace {

constexpr const char* dateSeparator = " \xE2\x80\x93 ";  // U+2013 EN DASH between spaces
// Eight hours fill a bar, as in the text report; a longer day widens the scale for all days.
constexpr duration fullBar = std::chrono::hours(8);

// Every kind's clipped time in the period, in one pass.
struct kindTimes {
    // The sums start from an explicit zero because a chrono duration left without an initializer
    // holds no defined value.
    duration active{0};
    duration idle{0};
    duration away{0};
    duration paused{0};
};

// Adds clipped lengths, so a span from 23:00 to 01:00 counts one hour in a period that starts or
// ends at that midnight. A span of some other Kind goes into none of the sums.
kindTimes kindTimesOf(const spanView& spans, const periodBounds& period) {
    kindTimes sums;
    forEachSpanIn(spans, period, [&](const entry& e, const clippedSpan& clipped) {
        if (e.Kind == kind::active) {
            sums.active += clipped.length();
        } else if (e.Kind == kind::idle) {
            sums.idle += clipped.length();
        } else if (e.Kind == kind::away) {
            sums.away += clipped.length();
        } else if (e.Kind == kind::paused) {
            sums.paused += clipped.length();
        }
    });
    return sums;
}

// Busiest task first, then the lanes that hold no Active time, by name.
std::vector<std::string> laneOrder(const spanView& spans, const periodBounds& period,
                                   const std::map<std::string, duration>& activeByLabel) {
    std::vector<std::string> order;
    // The names are moved out of the ranked copy, which lives until the loop ends; activeByLabel
    // itself stays whole for the look-ups below.
    for (auto& [name, total] : rankedTotals(activeByLabel)) {
        order.push_back(std::move(name));
    }
    // Labels are interned: views of them outlive the spans handed out.
    std::unordered_set<std::string_view> seen;
    forEachSpanIn(spans, period, [&](const entry& e, const clippedSpan&) { seen.insert(label(e)); });
    // The hash set first reduces the spans to their distinct names; only names without Active time
    // then go into this ordered set, which sorts them in byte order. With Active time on B and A,
    // longest first, and only Idle time on D and C, the lanes are B, A, C, D.
    std::set<std::string_view> rest;
    for (const std::string_view name : seen) {
        if (activeByLabel.find(std::string(name)) == activeByLabel.end()) {
            rest.insert(name);
        }
    }
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

void appendTotals(std::string& page, const spanView& spans, const periodBounds& period) {
    const kindTimes sums = kindTimesOf(spans, period);
    // The order of this array is the order of the cards. Class and id are both made from
    // kindClass, so the Active value gets the id total-k-active, and a renamed class changes the
    // id as well.
    const std::pair<spanKind, duration> cards[] = {
        {kind::active, sums.active},
        {kind::idle, sums.idle},
        {kind::away, sums.away},
        {kind::paused, sums.paused},
    };
    page += "<section class=\"totals\">";
    for (const auto& [k, total] : cards) {
        page += std::string("<div class=\"total ") + kindClass(k) + "\"><span class=\"name\">" + std::string(kindText(k)) +
                "</span><span class=\"value\" id=\"total-" + kindClass(k) + "\">" + elapsed(total) +
                "</span></div>";
    }
    page += "</section>";
}

// A card for each day that holds a span; days without one take no room (the table below lists them).
void appendTimelines(std::string& page, const std::vector<pageDay>& days, const std::vector<std::string>& lanes) {
    page += "<h2>Timeline</h2><div class=\"legend\">";
    for (const spanKind k : {kind::active, kind::idle, kind::away, kind::paused}) {
        page += std::string("<span><span class=\"swatch ") + kindClass(k) + "\"></span>" + std::string(kindText(k)) +
                "</span>";
    }
    page += "</div>";
    bool any = false;
    for (const pageDay& day : days) {
        // Each day gets the same lane list, so tasks keep their relative order down the page,
        // while dayTimelineSvg drops the lanes a day does not use. An empty text means no span of
        // the day found a lane; the day is then skipped before any of its markup is written.
        const std::string svg = dayTimelineSvg(day.spans, day.start, day.end, lanes);
        if (svg.empty()) {
            continue;
        }
        any = true;
        page += "<section class=\"day\"><h3><span>" + weekdayDate(toLocal(day.start)) +
                "</span><span class=\"sum\">Active " + elapsed(day.sums.active) + "</span>";
        // Days are drawn at their real length; say why one is shorter or longer than the rest.
        const double hours =
            static_cast<double>(std::chrono::duration_cast<std::chrono::minutes>(day.end - day.start).count()) / 60.0;
        // Whole minutes divided by 60 give exactly 24 for a normal day, so comparing doubles is
        // exact here. A day of 1380 minutes gives 23 and the note "23-hour day"; %g drops needless
        // zeros but would keep a half, as in 24.5.
        if (hours != 24) {
            char note[64];
            std::snprintf(note, sizeof note, "%g-hour day (clock change)", hours);
            page += std::string("<span class=\"note\">") + note + "</span>";
        }
        page += "</h3><div class=\"scroll\">" + svg + "</div></section>";
    }
    if (!any) {
        page += "<p class=\"empty\">No activity in this period.</p>";
    }
}

void appendHoursPerDay(std::string& page, const std::vector<pageDay>& days) {
    duration scale = fullBar;
    // The scale must be known before the first row, since the bars share it. Starting at eight
    // hours also keeps the divisor below above zero when no day has Active time.
    for (const pageDay& day : days) {
        scale = std::max(scale, day.sums.active);
    }
    page += "<h2>Active time by day</h2><table class=\"hours\"><tr><th>Day</th><th class=\"time\">Active</th>"
            "<th></th></tr>";
    for (const pageDay& day : days) {
        // Six hours on the eight-hour scale give 75.00%. If the longest day has ten hours, that
        // day fills its bar and an eight-hour day drops to 80.00%.
        const double percent = 100.0 * static_cast<double>(day.sums.active.count()) / static_cast<double>(scale.count());
        char width[32];
        std::snprintf(width, sizeof width, "%.2f%%", percent);
        page += "<tr><td class=\"day-name\">" + weekdayDate(toLocal(day.start)) + "</td><td class=\"time day-active\">" +
                elapsed(day.sums.active) + "</td><td class=\"bar-cell\">";
        // A day without Active time keeps its row and its cell, so the table has no gaps in its
        // dates, but the cell stays empty.
        if (day.sums.active.count() > 0) {
            page += std::string("<div class=\"bar\" style=\"width:") + width + "\"></div>";
        }
        page += "</td></tr>";
    }
    page += "</table>";
}

// A ranked table of Active time, at most `limit` rows.
void appendRanking(std::string& page, std::string_view title, std::string_view nameHeading, std::string_view rowClass,
                   const std::map<std::string, duration>& sums, std::size_t limit) {
    // Title, heading and row class are written unescaped, which holds as long as callers pass
    // literals; text from the history may come in only as a key of sums.
    page += "<div><h2>" + std::string(title) + "</h2><table><tr><th class=\"time\">Active</th><th>" +
            std::string(nameHeading) + "</th></tr>";
    if (sums.empty()) {
        page += "<tr><td colspan=\"2\" class=\"muted\">No tracked activity in this period.</td></tr>";
    }
    std::size_t rows = 0;
    for (const auto& [name, total] : rankedTotals(sums)) {
        // Tests the count before raising it: with a limit of 10 the test sees 0 to 9 for the rows
        // that are written and 10 for the eleventh name, which ends the loop.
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
    // The rows arrive newest first and number at most activityRowLimit, so stopping at
    // htmlLatestSpans keeps the newest 50.
    for (const activityRow& row : latestActivity(spans, period)) {
        if (rows == htmlLatestSpans) {
            break;
        }
        const entry& e = row.span;
        // Start and length belong to the clipped part: a span that began before the period is
        // listed from the period's start, with only the time inside it.
        page += "<tr><td class=\"time\">" + monthDayTime(toLocal(row.clipped.start)) + "</td><td class=\"time\">" +
                elapsed(row.clipped.length()) + "</td><td class=\"time\"><span class=\"dot " + kindClass(e.Kind) +
                "\"></span>" + htmlText(kindText(e.Kind)) + "</td><td class=\"name\">" + htmlText(label(e)) +
                "</td><td class=\"name\">" + htmlText(e.App) + "</td></tr>";
        ++rows;
    }
    if (rows == 0) {
        page += "<tr><td colspan=\"5\" class=\"muted\">No activity in this period.</td></tr>";
    }
    page += "</table>";
}

}  // namespace

std::string htmlReport(const ledger& l, const periodBounds& period, const instant& now) {
    // Every section looks only where the history's order says the period's spans lie, and the
    // days take their spans in one pass: the page costs its spans plus its days.
    const spanView spans = l.entries();
    const pageScale scale = scaleOf(period);
    // The last argument is true only at the scale where appendTimelines runs, the section that
    // draws from each day's own spans.
    const std::vector<pageDay> days = pageDays(spans, period, now, scale == pageScale::days);
    // Used twice below: its keys tell laneOrder which labels have Active time, and its sums fill
    // the task ranking.
    const std::map<std::string, duration> byTask = activeTimeByTask(spans, period);
    // The end of the period is excluded, so one nanosecond is taken off before formatting. A
    // period that ends at midnight on 8 March thus shows 7 March as its last day.
    const std::string dates =
        longDate(toLocal(period.start)) + dateSeparator + longDate(toLocal(period.end - std::chrono::nanoseconds(1)));

    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Working time " + dates + "</title><style>";
    page += htmlPageStyle;
    page += "</style></head><body><main><header><h1>Orvane Lumbrel by Mirt</h1><div class=\"period\" id=\"period\">" +
            dates + "</div></header>";
    appendTotals(page, spans, period);
    // There is no default branch, so a scale outside these cases would add no day section, while
    // the totals and rankings would still appear.
    switch (scale) {
    case pageScale::days:
        appendTimelines(page, days, laneOrder(spans, period, byTask));
        appendHoursPerDay(page, days);
        break;
    case pageScale::weeks:
    case pageScale::months:
        appendCalendarRows(page, days, scale);
        break;
    }
    page += "<div class=\"columns\">";
    // The map's own size as the limit means no task is cut off; the applications below stop at
    // htmlTopApplications.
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
