#pragma once
// Where a period's spans lie in the list of closed spans. Spans are appended in time order almost
// always, so the order is checked once, span by span as they are appended or loaded, and a
// period is then found by binary search in each run of spans in order (a setting back of the
// clock starts a new run). Where there is no such order the search answers with the whole list
// and the caller scans it, so every figure stays the same as a full scan's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ledger/time/instant.h"

namespace lumbrel {

class closedSpans;

// By the wall clock alone, whatever monotonic readings the instants carry.
bool wallBefore(const instant& a, const instant& b);
// The same wall clock and the same monotonic reading, or none on both.
bool sameReading(const instant& a, const instant& b);

// Closed span indices [first, last).
struct spanRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty() const { return first >= last; }
};

// Where a clock was set back, a new run of spans in time order begins; so many runs mean the
// history is not in time order at all, and searching is given up.
inline constexpr std::size_t maxRuns = 16;

// Ranges in index order, not overlapping: one per run, then the spans this run's clock timed,
// then the open span.
struct spanRanges {
    std::array<spanRange, maxRuns + 2> parts{};
    std::size_t count = 0;
    void add(spanRange r) {
        if (!r.empty()) {
            parts[count++] = r;
        }
    }
    const spanRange* begin() const { return parts.data(); }
    const spanRange* end() const { return parts.data() + count; }
};

class spanOrder {
public:
    // Checks the spans appended since the last call. A list that shrank, was corrected since, or
    // whose last checked span is no longer the one seen, is checked again from the start (a
    // history replaced by another).
    void update(const closedSpans& closed);

    // Every closed span whose overlap with [start, end) can be non-empty lies in these ranges.
    spanRanges overlapping(const closedSpans& closed, const instant& start, const instant& end) const;

    // Every closed span whose End is not before `t` lies in these ranges.
    spanRanges endingFrom(const closedSpans& closed, const instant& t) const;

    std::size_t checked() const { return checked_; }

private:
    // Instants compare by their monotonic readings when both have one, else by the wall clock.
    // Two orders are tracked: the wall clock's over the whole list (for bounds without a
    // monotonic reading, such as calendar midnights), and the monotonic one over the spans at the
    // end that this run's clock timed (for bounds that have one, such as the session's start).
    template <class Each>
    void eachRun(std::size_t first, std::size_t last, Each each) const;

    // Runs of spans whose Start and End never go back by the wall clock, where each begins.
    std::vector<std::size_t> runStarts_;
    bool wallOrdered_ = true;   // the runs hold every span, and there are at most maxRuns
    bool plainPrefix_ = true;   // no span before monoFrom_ has a monotonic reading
    bool monoOrdered_ = true;   // Start and End never go back from monoFrom_ on
    std::size_t monoFrom_ = 0;  // first of the trailing spans timed with monotonic readings
    std::size_t checked_ = 0;
    std::uint64_t edits_ = 0;  // the list's splices when it was checked
    instant lastStart_;
    instant lastEnd_;
};

}  // namespace lumbrel
