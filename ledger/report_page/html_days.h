#pragma once
// The days a report page covers and what lies in each, found in one pass over the spans that
// touch the period: each span is placed on its own days by search, so a page's cost grows with
// its spans plus its days, never with their product (a hundred years of range is 36,525 days).

#include <cstddef>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/periods.h"

namespace lumbrel {

struct daySpan {
    entry span;
    clippedSpan clipped;  // to the day
};

struct pageDay {
    instant start;        // the day's local midnight
    instant end;          // the next day's start: a clock change makes the day 23 or 25 hours long
    activeIdle sums;      // as `totals` gives them for the day
    bool touched = false; // a span of any Kind lies in the day
    std::vector<daySpan> spans;  // the day's spans in history order, only when asked for
};

// Every day of `period` that has begun by `now`, as the Hours report lists them.
std::vector<pageDay> pageDays(const spanView& spans, const periodBounds& period, const instant& now,
                              bool keepSpans);

// Calls `each` with every span whose overlap with `period` is not empty, in history order, and
// that overlap. Looks only where the view's order says such spans can lie.
template <class Each>
void forEachSpanIn(const spanView& spans, const periodBounds& period, Each each) {
    for (const spanRange& range : spans.overlapping(period.start, period.end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            const entry e = spans[i];
            const clippedSpan clipped = overlap(e, period.start, period.end);
            if (!clipped.empty()) {
                each(e, clipped);
            }
        }
    }
}

}  // namespace lumbrel
