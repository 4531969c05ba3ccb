#pragma once
// The text of the report views, as pure functions of the spans, the chosen period and the
// current time. Lines are joined by the caller's choice of line end.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/ledger.h"
#include "ledger/periods.h"

namespace lumbrel {

// The reports of a period.
enum class reportView { hours, appUsage, activity };

// Every view, in the order the window's buttons and the companion's help show them.
inline constexpr std::array<reportView, 3> reportViews{reportView::hours, reportView::appUsage, reportView::activity};

// A view as the user meets it: its label in the window, its name on the command line, and the
// body of its report below the common header.
struct reportViewEntry {
    std::string_view label;
    std::string_view name;
    void (*appendBody)(std::vector<std::string>& lines, const spanView& spans, const periodBounds& period,
                       const instant& now) = nullptr;
};

// The one entry of each view; empty, without a body, for a value cast from a number outside them.
reportViewEntry entryOf(reportView view);
// The view of that command-line name; none for any other text.
std::optional<reportView> reportViewNamed(std::string_view name);

inline constexpr std::size_t activityRowLimit = 200;

// Names with their durations, longest first, ties by name in byte order.
std::vector<std::pair<std::string, duration>> rankedTotals(const std::map<std::string, duration>& totalsByName);

// Clipped Active time of the period by span label (task name or "General tracking"), and by App.
std::map<std::string, duration> activeTimeByTask(const spanView& spans, const periodBounds& period);
std::map<std::string, duration> activeTimeByApp(const spanView& spans, const periodBounds& period);

// One row per day of the period that has begun by `now`; Active and Idle of each day.
struct dayTotals {
    instant start;  // the day's local midnight
    activeIdle sums;
};
std::vector<dayTotals> totalsByDay(const spanView& spans, const periodBounds& period, const instant& now);

// The spans of the period, newest first, clipped, at most activityRowLimit.
struct activityRow {
    entry span;  // a copy: the view hands out its spans as values
    clippedSpan clipped;
};
std::vector<activityRow> latestActivity(const spanView& spans, const periodBounds& period);

// Rows "hh:mm:ss    name", longest first, ties by name in byte order; the single row
// "No tracked activity in this period." for an empty map.
std::vector<std::string> summaryRows(const std::map<std::string, duration>& totalsByName);

// The report lines: header (dates, ACTIVE/IDLE, empty line) and the body of `view`; a value cast
// from a number outside the views gives the header alone.
std::vector<std::string> reportLines(const spanView& spans, period periodKind, std::int64_t offset, reportView view,
                                     const instant& now);
// The same for any [start, end) of local midnights, such as a range of dates.
std::vector<std::string> reportLines(const spanView& spans, const periodBounds& period, reportView view,
                                     const instant& now);

// Lines joined with `lineEnd`, no line end after the last.
std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd);

}  // namespace lumbrel
