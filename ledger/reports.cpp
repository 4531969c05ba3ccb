/*
 * Computes the figures of a period and lays them out as lines of plain text. reportLines writes a
 * common header and then calls the body that entryOf holds for the chosen view. The bodies draw on
 * shared functions for sums, rankings and latest spans, which take a span view and a period and
 * keep no state between calls. Spans are clipped to the period before they are counted, so time
 * outside it does not reach a sum.
 */
#include "ledger/reports.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ledger/time/date_text.h"

// A report view or period kind left out of a switch here fails the build.
#pragma GCC diagnostic error "-Wswitch"

namespace lumbrel {

namespace {

constexpr duration barStep = std::chrono::minutes(15);
constexpr std::int64_t barLimit = 32;         // eight hours fill the bar
constexpr std::string_view barBlock = "\xE2\x96\x88";  // U+2588 FULL BLOCK in UTF-8
constexpr const char* dateSeparator = " \xE2\x80\x93 ";  // U+2013 EN DASH between spaces

std::string bar(duration active) {
    std::string text;
    // The division drops what does not fill a step: 1 h 50 min gives 7 blocks, with 5 minutes
    // unseen. Ten hours would give 40 and are held at 32.
    const std::int64_t blocks = std::min<std::int64_t>(active / barStep, barLimit);
    for (std::int64_t i = 0; i < blocks; ++i) {
        text += barBlock;
    }
    return text;
}

void appendHeader(std::vector<std::string>& lines, const spanView& spans, const periodBounds& period) {
    const activeIdle sums = totals(spans, period.start, period.end, -1);
    // The end is excluded: the last day shown is the one holding the period's last nanosecond.
    const instant lastMoment = period.end - std::chrono::nanoseconds(1);
    lines.push_back(longDate(toLocal(period.start)) + dateSeparator + longDate(toLocal(lastMoment)));
    lines.push_back("ACTIVE  " + elapsed(sums.active) + "       IDLE  " + elapsed(sums.idle));
    lines.emplace_back();
}

void appendRows(std::vector<std::string>& lines, std::vector<std::string> rows) {
    lines.insert(lines.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void appendHours(std::vector<std::string>& lines, const spanView& spans, const periodBounds& period,
                 const instant& now) {
    lines.emplace_back("Active time by day");
    // Each day is printed with its full time beside the bar, so a day over eight hours still shows
    // its real length where the bar stops growing.
    for (const dayTotals& day : totalsByDay(spans, period, now)) {
        lines.push_back(weekdayDate(toLocal(day.start)) + "     " + elapsed(day.sums.active) + "   " +
                        bar(day.sums.active));
    }
    lines.emplace_back();
    lines.emplace_back("Active time by task");
    appendRows(lines, summaryRows(activeTimeByTask(spans, period)));
}

void appendAppUsage(std::vector<std::string>& lines, const spanView& spans, const periodBounds& period) {
    lines.emplace_back("Foreground application time");
    appendRows(lines, summaryRows(activeTimeByApp(spans, period)));
}

void appendActivity(std::vector<std::string>& lines, const spanView& spans, const periodBounds& period) {
    lines.emplace_back("Latest activity in this period");
    const std::vector<activityRow> rows = latestActivity(spans, period);
    for (const activityRow& row : rows) {
        const entry& e = row.span;
        // Needs a variable of its own: the list below holds only a view of it, which must stay
        // valid through the loop.
        const std::string length = elapsed(row.clipped.length());
        std::string text = monthDayTime(toLocal(row.clipped.start));
        for (const std::string_view field : {std::string_view(length), kindText(e.Kind), label(e),
                                             std::string_view(e.App)}) {
            text += "    ";
            text += field;
        }
        lines.push_back(std::move(text));
    }
    if (rows.empty()) {
        lines.emplace_back("No activity in this period.");
    }
}

// Clipped Active time of the period, summed by `keyOf` of each span. Keys are exact byte strings.
// Summed under views into the spans first: a month holds thousands of spans but few names.
template <class KeyOf>
std::map<std::string, duration> activeTimeBy(const spanView& spans, const periodBounds& period, KeyOf keyOf) {
    std::unordered_map<std::string_view, duration> byView;
    for (const spanRange& range : spans.overlapping(period.start, period.end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            const entry& e = spans[i];
            // Tested before clipping, so spans of other Kinds cost no overlap computation.
            if (e.Kind != kind::active) {
                continue;
            }
            const clippedSpan clipped = overlap(e, period.start, period.end);
            // Skipping empty overlaps also keeps their names out of the map; otherwise a name
            // could show up with a zero total.
            if (!clipped.empty()) {
                byView[keyOf(e)] += clipped.length();
            }
        }
    }
    // Each distinct name is copied into a string once here, not once per span, and the ordered map
    // gives callers a fixed order in place of the hash order.
    std::map<std::string, duration> sums;
    for (const auto& [key, total] : byView) {
        sums.emplace(std::string(key), total);
    }
    return sums;
}

}  // namespace

std::map<std::string, duration> activeTimeByTask(const spanView& spans, const periodBounds& period) {
    return activeTimeBy(spans, period, [](const entry& e) { return label(e); });
}

// Active spans with an empty App are not dropped; their time adds up under the empty name.
std::map<std::string, duration> activeTimeByApp(const spanView& spans, const periodBounds& period) {
    return activeTimeBy(spans, period, [](const entry& e) { return std::string_view(e.App); });
}

std::vector<dayTotals> totalsByDay(const spanView& spans, const periodBounds& period, const instant& now) {
    std::vector<dayTotals> days;
    // Days of the period that have not begun yet get no row.
    for (instant day = period.start; day < period.end && !(now < day);) {
        // Asks for the next local midnight instead of adding 24 hours, which would drift off
        // midnight after a clock change.
        const instant next = nextDayStart(day);
        // The row covers the whole day up to its next midnight, not only up to now. A day that
        // starts exactly at now counts as begun.
        days.push_back({day, totals(spans, day, next, -1)});
        day = next;
    }
    return days;
}

std::vector<activityRow> latestActivity(const spanView& spans, const periodBounds& period) {
    std::vector<activityRow> rows;
    // Spans are appended as they close and the open one comes last: newest first is backwards.
    const spanRanges ranges = spans.overlapping(period.start, period.end);
    for (const spanRange* range = ranges.end(); range-- != ranges.begin();) {
        // The index is compared before it is lowered, so the body sees last - 1 down to first and
        // the unsigned value cannot wrap, even when first is 0. Once the rows are full this
        // condition fails at once for the remaining ranges too.
        for (std::size_t i = range->last; i-- > range->first && rows.size() < activityRowLimit;) {
            const entry& e = spans[i];
            const clippedSpan clipped = overlap(e, period.start, period.end);
            // Only spans that leave something after clipping count towards the limit, so entries
            // without time in the period do not push out older ones.
            if (!clipped.empty()) {
                rows.push_back({e, clipped});
            }
        }
    }
    return rows;
}

std::vector<std::pair<std::string, duration>> rankedTotals(const std::map<std::string, duration>& totalsByName) {
    std::vector<std::pair<std::string, duration>> sorted(totalsByName.begin(), totalsByName.end());
    // Longest first; ties by name in byte order, so the rows never depend on how they were summed.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        // Names are unique as map keys, so this order has no ties left and the result is the same
        // on each run, although std::sort is not stable.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return sorted;
}

std::vector<std::string> summaryRows(const std::map<std::string, duration>& totalsByName) {
    // The message stands in for a row, so callers can append the result without testing for an
    // empty period.
    if (totalsByName.empty()) {
        return {"No tracked activity in this period."};
    }
    std::vector<std::string> rows;
    rows.reserve(totalsByName.size());
    for (const auto& [name, total] : rankedTotals(totalsByName)) {
        rows.push_back(elapsed(total) + "    " + name);
    }
    return rows;
}

std::vector<std::string> reportLines(const spanView& spans, period periodKind, std::int64_t offset, reportView view,
                                     const instant& now) {
    // Turns the kind and offset into fixed bounds around now; from there on both overloads run the
    // same code.
    return reportLines(spans, bounds(periodKind, now, offset), view, now);
}

std::vector<std::string> reportLines(const spanView& spans, const periodBounds& period, reportView view,
                                     const instant& now) {
    std::vector<std::string> lines;
    appendHeader(lines, spans, period);
    // The pointer is null for a value outside the enum, and calling it unchecked would crash; in
    // that case the header stands alone.
    if (const auto appendBody = entryOf(view).appendBody) {
        appendBody(lines, spans, period, now);
    }
    return lines;
}

reportViewEntry entryOf(reportView view) {
    using lines = std::vector<std::string>;
    switch (view) {
    case reportView::hours:
        // The lambdas capture nothing, which is what lets them convert to the plain function
        // pointer in the entry. They also give the bodies one signature, though only the hours
        // view uses now.
        return {"Hours", "hours",
                [](lines& l, const spanView& s, const periodBounds& p, const instant& now) { appendHours(l, s, p, now); }};
    case reportView::appUsage:
        return {"App Usage", "apps",
                [](lines& l, const spanView& s, const periodBounds& p, const instant&) { appendAppUsage(l, s, p); }};
    case reportView::activity:
        return {"Activity", "activity",
                [](lines& l, const spanView& s, const periodBounds& p, const instant&) { appendActivity(l, s, p); }};
    }
    // Reached only by a value cast from outside the enum; the entry then has empty texts and a
    // null appendBody.
    return {};
}

std::optional<reportView> reportViewNamed(std::string_view name) {
    for (const reportView view : reportViews) {
        // The match is exact, case included: "apps" finds the application view, while "Apps" and
        // the window label "App Usage" find nothing. A view must also be listed in reportViews to
        // be found.
        if (entryOf(view).name == name) {
            return view;
        }
    }
    return std::nullopt;
}

std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line end goes before each line but the first, so two lines get one between them, and
        // a single line or an empty list gets none.
        if (i > 0) {
            text += lineEnd;
        }
        text += lines[i];
    }
    return text;
}

}  // namespace lumbrel
