#include "ledger/running_totals.h"

#include <algorithm>

namespace lumbrel {

namespace {

bool counts(const entry& e, std::int64_t taskId) {
    return taskId < 0 || e.TaskID == taskId;
}

// Every End before `from` is before `to` as well, whichever way each End compares with them.
bool movedForward(const instant& from, const instant& to) {
    return from.hasMono == to.hasMono && !wallBefore(to, from) && (!to.hasMono || from.mono <= to.mono);
}

}  // namespace

activeIdle runningTotals::period(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId) {
    return compute(spans, start, end, taskId, false);
}

activeIdle runningTotals::upTo(const spanView& spans, const instant& start, const instant& now, std::int64_t taskId) {
    return compute(spans, start, now, taskId, true);
}

bool runningTotals::continues(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId,
                              bool endMoves) const {
    if (!valid_ || endMoves != endMoves_ || taskId != taskId_ || !sameReading(start, start_)) {
        return false;
    }
    if (endMoves ? !movedForward(end_, end) : !sameReading(end, end_)) {
        return false;
    }
    const closedSpans& closed = spans.closed();
    if (closed.size() < folded_ || closed.edits() != edits_) {
        return false;
    }
    return folded_ == 0 ||
           (sameReading(closed.startOf(folded_ - 1), lastStart_) && sameReading(closed.endOf(folded_ - 1), lastEnd_));
}

// A closed span's share stays as it is once it ends before the period's end: the end no longer
// clips it, and every later end is later still.
void runningTotals::fold(const entry& e, std::size_t index) {
    if (!counts(e, taskId_)) {
        return;
    }
    if (!endMoves_ || e.End < end_) {
        addShare(settled_, e, start_, end_, taskId_);
    } else {
        growing_.push_back(index);
    }
}

void runningTotals::restart(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId,
                            bool endMoves) {
    valid_ = true;
    endMoves_ = endMoves;
    start_ = start;
    end_ = end;
    taskId_ = taskId;
    settled_ = {};
    growing_.clear();
    const closedSpans& closed = spans.closed();
    // Outside these ranges a share is empty, and stays so while the end moves unless the span
    // ends at or after it: those are all in endingFrom's ranges.
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last && i < closed.size(); ++i) {
            if (!endMoves || closed.endOf(i) < end) {
                fold(closed[i], i);
            }
        }
    }
    if (endMoves) {
        for (const spanRange& range : spans.endingFrom(end)) {
            for (std::size_t i = range.first; i < range.last; ++i) {
                if (!(closed.endOf(i) < end)) {
                    fold(closed[i], i);
                }
            }
        }
    }
    folded_ = closed.size();
}

activeIdle runningTotals::compute(const spanView& spans, const instant& start, const instant& end,
                                  std::int64_t taskId, bool endMoves) {
    const closedSpans& closed = spans.closed();
    if (!continues(spans, start, end, taskId, endMoves)) {
        restart(spans, start, end, taskId, endMoves);
    } else {
        end_ = end;
        for (std::size_t i = folded_; i < closed.size(); ++i) {
            fold(closed[i], i);
        }
        folded_ = closed.size();
        std::erase_if(growing_, [&](std::size_t i) {
            if (!(closed.endOf(i) < end_)) {
                return false;
            }
            addShare(settled_, closed[i], start_, end_, taskId_);
            return true;
        });
    }
    edits_ = closed.edits();
    if (folded_ > 0) {
        lastStart_ = closed.startOf(folded_ - 1);
        lastEnd_ = closed.endOf(folded_ - 1);
    }
    activeIdle sums = settled_;
    for (const std::size_t i : growing_) {
        addShare(sums, closed[i], start_, end_, taskId_);
    }
    if (spans.hasOpen()) {
        addShare(sums, spans[closed.size()], start, end, taskId);
    }
    return sums;
}

}  // namespace lumbrel
