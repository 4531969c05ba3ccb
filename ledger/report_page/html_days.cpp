/*
 * Lists the days first, stepping from one date's start to the next until the period or the present
 * ends, then adds each span's share to the days it crosses.
 */
#include "ledger/report_page/html_days.h"

#include <algorithm>

namespace lumbrel {

std::vector<pageDay> pageDays(const spanView& spans, const periodBounds& period, const instant& now,
                              bool keepSpans) {
    std::vector<pageDay> days;
    for (instant day = period.start; day < period.end && !(now < day);) {
        const instant next = nextDayStart(day);
        days.push_back({day, next, {}, false, {}});
        day = next;
    }
    if (days.empty()) {
        return days;
    }
    forEachSpanIn(spans, period, [&](const entry& e, const clippedSpan& inPeriod) {
        // The last day that begins at or before the span does: spans need not come in time order.
        auto day = std::upper_bound(days.begin(), days.end(), inPeriod.start,
                                    [](const instant& t, const pageDay& d) { return t < d.start; });
        if (day != days.begin()) {
            --day;
        }
        // A span from 23:00 to 01:00 gives an hour to each of two days. The walk also stops at the
        // last listed day.
        for (; day != days.end() && day->start < inPeriod.end; ++day) {
            const clippedSpan clipped = overlap(e, day->start, day->end);
            if (clipped.empty()) {
                continue;
            }
            // The -1 selects every task. A span neither Active nor Idle adds no time here, yet
            // still marks the day as touched.
            addShare(day->sums, e, day->start, day->end, -1);
            day->touched = true;
            if (keepSpans) {
                day->spans.push_back({e, clipped});
            }
        }
    });
    return days;
}

}  // namespace lumbrel
