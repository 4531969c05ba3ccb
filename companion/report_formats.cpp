/*
 * Turns a set of spans and a resolved range into one JSON or CSV text. Both forms take their rows
 * from the same report functions, so they agree on what is listed and in what order, but JSON also
 * carries the period's totals and the idle time per day. The range's bounds choose the stretch of
 * time, while its now decides which days have begun. Nothing is kept between calls.
 */
#include "companion/report_formats.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ledger/csv.h"
#include "ledger/reports.h"

// A report view or period kind left out of a switch here fails the build.
#pragma GCC diagnostic error "-Wswitch"

namespace lumbrel {

namespace {

using json = nlohmann::ordered_json;

// Rounds to whole milliseconds before the last division: 1234567890 ns becomes 1234.56789, then
// 1235, then 1.235.
double seconds(duration d) {
    return std::round(static_cast<double>(d.count()) / 1e6) / 1e3;
}

// Starting from json::array() makes an empty map come out as [] and not null, so a script can loop
// over it without a special case.
json rankedJson(const std::map<std::string, duration>& sums) {
    json rows = json::array();
    for (const auto& [name, total] : rankedTotals(sums)) {
        rows.push_back({{"name", name}, {"activeSeconds", seconds(total)}});
    }
    return rows;
}

// An empty section drops the first column, so the caller's header must have two columns then and
// three otherwise. Names come from the history and pass through spreadsheetText; the section is
// fixed text from this code.
void appendRankedCsv(std::string& csv, std::string_view section, const std::map<std::string, duration>& sums) {
    for (const auto& [name, total] : rankedTotals(sums)) {
        if (section.empty()) {
            appendCsvRecord(csv, {spreadsheetText(name), csvSeconds(total)});
        } else {
            appendCsvRecord(csv, {section, spreadsheetText(name), csvSeconds(total)});
        }
    }
}

}  // namespace

std::string reportJson(const spanView& spans, const reportRange& range, reportView view) {
    const periodBounds& period = range.bounds;
    const activeIdle sums = totals(spans, period.start, period.end, -1);
    // ordered_json keeps keys in the order they are added, so these shared fields come first and
    // the view's own lists follow.
    json report = {{"view", std::string(entryOf(view).name)},
                   {"start", formatRfc3339(toLocal(period.start))},
                   {"end", formatRfc3339(toLocal(period.end))},
                   {"activeSeconds", seconds(sums.active)},
                   {"idleSeconds", seconds(sums.idle)}};
    switch (view) {
    case reportView::hours: {
        json days = json::array();
        // Passing now keeps out days that have not begun: a week's report made on a Wednesday has
        // three rows, Monday to Wednesday.
        for (const dayTotals& day : totalsByDay(spans, period, range.now)) {
            days.push_back({{"date", localDate(day.start)},
                            {"activeSeconds", seconds(day.sums.active)},
                            {"idleSeconds", seconds(day.sums.idle)}});
        }
        report["days"] = std::move(days);
        report["tasks"] = rankedJson(activeTimeByTask(spans, period));
        break;
    }
    case reportView::appUsage:
        report["apps"] = rankedJson(activeTimeByApp(spans, period));
        break;
    case reportView::activity: {
        json rows = json::array();
        for (const activityRow& row : latestActivity(spans, period)) {
            // Times come from the part inside the period, names and kind from the whole span. In a
            // day's report a span from 23:30 to 00:30 gives 1800 seconds.
            rows.push_back({{"start", formatRfc3339(toLocal(row.clipped.start))},
                            {"end", formatRfc3339(toLocal(row.clipped.end))},
                            {"seconds", seconds(row.clipped.length())},
                            {"kind", kindText(row.span.Kind)},
                            {"taskId", row.span.TaskID},
                            {"task", label(row.span)},
                            {"app", row.span.App.str()}});
        }
        report["spans"] = std::move(rows);
        break;
    }
    }
    // The history's text is valid UTF-8 once read; replace guards against anything else.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string reportCsv(const spanView& spans, const reportRange& range, reportView view) {
    const periodBounds& period = range.bounds;
    std::string csv;
    switch (view) {
    case reportView::hours:
        appendCsvRecord(csv, {"Section", "Name", "Seconds"});
        for (const dayTotals& day : totalsByDay(spans, period, range.now)) {
            appendCsvRecord(csv, {"Day", localDate(day.start), csvSeconds(day.sums.active)});
        }
        appendRankedCsv(csv, "Task", activeTimeByTask(spans, period));
        break;
    case reportView::appUsage:
        appendCsvRecord(csv, {"Application", "Seconds"});
        appendRankedCsv(csv, "", activeTimeByApp(spans, period));
        break;
    case reportView::activity:
        appendSpanCsvHeader(csv);
        for (const activityRow& row : latestActivity(spans, period)) {
            appendSpanRecord(csv, row.span, row.clipped);
        }
        break;
    }
    return csv;
}

}  // namespace lumbrel
