#pragma once
// The report page: one self-contained HTML file (inline CSS and SVG, no scripts, nothing fetched)
// with the period's totals, a timeline of each day, hours per day, the top tasks and applications,
// and the latest spans. Built from the same sums as the text reports, so the figures agree.

#include <string>

#include "ledger/ledger.h"
#include "ledger/periods.h"

namespace lumbrel {

inline constexpr std::size_t htmlTopApplications = 10;
inline constexpr std::size_t htmlLatestSpans = 50;

// The page for [period.start, period.end) at the time `now`: as in the Hours report, days of the
// period that have not begun by `now` are left out.
std::string htmlReport(const ledger& l, const periodBounds& period, const instant& now);

}  // namespace lumbrel
