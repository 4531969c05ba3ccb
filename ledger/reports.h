#pragma once
// The text of the three report views, as pure functions of the spans, the chosen period and the
// current time. Lines are joined by the caller's choice of line end.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/instant.h"
#include "ledger/ledger.h"
#include "ledger/periods.h"

namespace lumbrel {

// View ids, shared with the view buttons of the main window.
enum reportView : int { hoursView = 104, appUsageView = 105, activityView = 106 };

inline constexpr std::size_t activityRowLimit = 200;

// Clipped Active time of [start, end) summed by each span's label (its task name or "General
// tracking") or by its application. Keys are exact byte strings.
std::map<std::string, duration> activeTimeByLabel(const spanView& spans, const instant& start, const instant& end);
std::map<std::string, duration> activeTimeByApp(const spanView& spans, const instant& start, const instant& end);

// The map's entries longest first, ties by name in byte order, so the order never depends on how
// they were summed.
std::vector<std::pair<std::string_view, duration>> ranked(const std::map<std::string, duration>& totalsByName);

// Rows "hh:mm:ss    name", longest first, ties by name in byte order; the single row
// "No tracked activity in this period." for an empty map.
std::vector<std::string> summaryRows(const std::map<std::string, duration>& totalsByName);

// The report lines: header (dates, ACTIVE/IDLE, empty line) and the body of `view`; any view
// other than the three report views gives the header alone.
std::vector<std::string> reportLines(const spanView& spans, int periodKind, std::int64_t offset, int view,
                                     const instant& now);

// Lines joined with `lineEnd`, no line end after the last.
std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd);

}  // namespace lumbrel
