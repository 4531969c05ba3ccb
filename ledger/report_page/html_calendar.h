#pragma once
// Long ranges on the report page: a card per day would make a year hundreds of screens long, so
// beyond a month the days are grouped into weeks, and beyond a quarter into months, each a
// compact row with its totals and a strip of its days. A run of weeks or months without any span
// is one short line.

#include <cstddef>
#include <string>
#include <vector>

#include "ledger/report_page/html_days.h"
#include "ledger/periods.h"

namespace lumbrel {

enum class pageScale { days, weeks, months };

// Ranges of up to this many days get a card per day; up to weeksUpTo, a row per week.
inline constexpr std::int64_t daysUpTo = 31;
inline constexpr std::int64_t weeksUpTo = 92;

pageScale scaleOf(const periodBounds& period);

// "Active time by week" or "by month": a table of the rows, in order, with `days` grouped by
// calendar week (from Monday) or month.
void appendCalendarRows(std::string& page, const std::vector<pageDay>& days, pageScale scale);

}  // namespace lumbrel
