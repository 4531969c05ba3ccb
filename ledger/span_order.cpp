#include "ledger/span_order.h"

#include <algorithm>

#include "ledger/ledger.h"

namespace lumbrel {

bool wallBefore(const instant& a, const instant& b) {
    return a.unixSeconds != b.unixSeconds ? a.unixSeconds < b.unixSeconds : a.nanos < b.nanos;
}

bool sameReading(const instant& a, const instant& b) {
    return a.unixSeconds == b.unixSeconds && a.nanos == b.nanos && a.hasMono == b.hasMono &&
           (!a.hasMono || a.mono == b.mono);
}

namespace {

// The two instants compare the same way by the rule of instants as by their wall clocks.
bool wallAgrees(const instant& a, const instant& b) {
    return (a < b) == wallBefore(a, b) && (b < a) == wallBefore(b, a);
}

bool hasReading(const instant& start, const instant& end) {
    return start.hasMono || end.hasMono;
}

bool fullyTimed(const instant& start, const instant& end) {
    return start.hasMono && end.hasMono;
}

// The first index in [first, last) where `before` stops holding; `before` holds on a prefix.
// Written out: clang 14 cannot compile libstdc++ 12's views::iota, which the fuzz build needs.
template <class Before>
std::size_t partitionPoint(std::size_t first, std::size_t last, Before before) {
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (before(middle)) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

// The spans of [first, last) that can overlap [start, end), when their Ends and Starts never go
// back in the order in which they compare with both bounds: those ending after `start` and
// starting before `end`.
spanRange search(const closedSpans& closed, std::size_t first, std::size_t last, const instant& start,
                 const instant& end) {
    const std::size_t from = partitionPoint(first, last, [&](std::size_t i) { return !(start < closed.endOf(i)); });
    const std::size_t to = partitionPoint(from, last, [&](std::size_t i) { return closed.startOf(i) < end; });
    return {from, to};
}

std::size_t firstEndingFrom(const closedSpans& closed, std::size_t first, std::size_t last, const instant& t) {
    return partitionPoint(first, last, [&](std::size_t i) { return closed.endOf(i) < t; });
}

}  // namespace

void spanOrder::update(const closedSpans& closed) {
    const bool replaced = closed.edits() != edits_ || closed.size() < checked_ ||
                          (checked_ > 0 && !(sameReading(closed.startOf(checked_ - 1), lastStart_) &&
                                             sameReading(closed.endOf(checked_ - 1), lastEnd_)));
    if (replaced) {
        *this = spanOrder{};
    }
    instant previousStart = checked_ > 0 ? lastStart_ : instant{};
    instant previousEnd = checked_ > 0 ? lastEnd_ : instant{};
    for (std::size_t i = checked_; i < closed.size(); ++i) {
        const instant start = closed.startOf(i);
        const instant end = closed.endOf(i);
        // A span that ends before it starts by the wall clock was written across a setting back
        // of the clock. Read from the file it overlaps no period, wherever the search puts it;
        // with monotonic readings its own Start may still come first, and no wall order can place
        // it.
        if (wallBefore(end, start) && hasReading(start, end)) {
            wallOrdered_ = false;
        }
        const bool newRun = i == 0 || wallBefore(start, previousStart) || wallBefore(end, previousEnd);
        if (wallOrdered_ && newRun) {
            if (runStarts_.size() == maxRuns) {
                wallOrdered_ = false;
            } else {
                runStarts_.push_back(i);
            }
        }
        if (!fullyTimed(start, end)) {
            // The timed spans so far, and this one, now belong to the prefix.
            if (monoFrom_ < i || hasReading(start, end)) {
                plainPrefix_ = false;
            }
            monoFrom_ = i + 1;
            monoOrdered_ = true;
        } else if (i > monoFrom_ && (start < previousStart || end < previousEnd)) {
            monoOrdered_ = false;
        }
        previousStart = start;
        previousEnd = end;
    }
    checked_ = closed.size();
    edits_ = closed.edits();
    if (checked_ > 0) {
        lastStart_ = closed.startOf(checked_ - 1);
        lastEnd_ = closed.endOf(checked_ - 1);
    }
}

// Calls `each` with every non-empty part [from, to) of [first, last) that lies in one run.
template <class Each>
void spanOrder::eachRun(std::size_t first, std::size_t last, Each each) const {
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        const std::size_t from = std::max(first, runStarts_[k]);
        const std::size_t to = std::min(last, k + 1 < runStarts_.size() ? runStarts_[k + 1] : checked_);
        if (from < to) {
            each(from, to);
        }
    }
}

// Why the search is exact: within a run the span ends never go back, and a span the search
// leaves out ends no later than `start` or starts no earlier than `end` in the order it searched
// by, so a full scan must find its overlap empty too. Bounds without monotonic readings compare
// with every span by the wall clock, and so do the bounds themselves; a span's own Start and End
// may compare by their readings, which only matters when the wall clock has them the wrong way
// round, and such a span makes the list unordered. Bounds with readings compare by them with the
// timed spans at the end, all in one order; with the plain spans before those they compare by the
// wall clock, while the two bounds compare by their readings, so the wall clock must order the
// bounds the same way.
spanRanges spanOrder::overlapping(const closedSpans& closed, const instant& start, const instant& end) const {
    spanRanges ranges;
    const std::size_t n = closed.size();
    if (n != checked_ || start.hasMono != end.hasMono) {
        ranges.add({0, n});
        return ranges;
    }
    const auto searchRuns = [&](std::size_t first, std::size_t last) {
        eachRun(first, last, [&](std::size_t from, std::size_t to) { ranges.add(search(closed, from, to, start, end)); });
    };
    if (!start.hasMono) {
        if (wallOrdered_) {
            searchRuns(0, n);
        } else {
            ranges.add({0, n});
        }
        return ranges;
    }
    if (wallOrdered_ && plainPrefix_ && wallAgrees(start, end)) {
        searchRuns(0, monoFrom_);
    } else {
        ranges.add({0, monoFrom_});
    }
    ranges.add(monoOrdered_ ? search(closed, monoFrom_, n, start, end) : spanRange{monoFrom_, n});
    return ranges;
}

spanRanges spanOrder::endingFrom(const closedSpans& closed, const instant& t) const {
    spanRanges ranges;
    const std::size_t n = closed.size();
    if (n != checked_) {
        ranges.add({0, n});
        return ranges;
    }
    const auto searchRuns = [&](std::size_t first, std::size_t last) {
        eachRun(first, last, [&](std::size_t from, std::size_t to) {
            ranges.add({firstEndingFrom(closed, from, to, t), to});
        });
    };
    const std::size_t prefixEnd = t.hasMono ? monoFrom_ : n;
    if (wallOrdered_ && (!t.hasMono || plainPrefix_)) {
        searchRuns(0, prefixEnd);
    } else {
        ranges.add({0, prefixEnd});
    }
    if (t.hasMono) {
        ranges.add({monoOrdered_ ? firstEndingFrom(closed, monoFrom_, n, t) : monoFrom_, n});
    }
    return ranges;
}

}  // namespace lumbrel
