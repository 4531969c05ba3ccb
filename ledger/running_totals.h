#pragma once
// The Active and Idle totals of one period, kept from one call to the next for the figures shown
// every second. Closed spans change only where the user corrects them, so a call visits only the
// spans closed since the last one, the open span, and the few closed spans whose share can still
// grow while the period's end follows the clock. A new period or task, a correction, or a history
// that is not the one seen before, starts over, and that too visits only the period's spans when they lie in time order. Every figure is
// the one `totals` gives for the same spans.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/ledger.h"
#include "ledger/periods.h"

namespace lumbrel {

class runningTotals {
public:
    // The totals of [start, end), as totals(spans, start, end, taskId).
    activeIdle period(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId);
    // The totals of [start, now), where `now` only moves forward from call to call (a step back
    // of the wall clock starts over).
    activeIdle upTo(const spanView& spans, const instant& start, const instant& now, std::int64_t taskId);

private:
    activeIdle compute(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId,
                       bool endMoves);
    bool continues(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId,
                   bool endMoves) const;
    void restart(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId, bool endMoves);
    void fold(const entry& e, std::size_t index);

    bool valid_ = false;
    bool endMoves_ = false;
    instant start_;
    instant end_;
    std::int64_t taskId_ = 0;
    std::size_t folded_ = 0;    // closed spans seen
    std::uint64_t edits_ = 0;   // the closed spans' splices when they were seen
    instant lastStart_;         // the last of them, to notice a replaced history
    instant lastEnd_;
    activeIdle settled_;        // shares that can no longer change
    std::vector<std::size_t> growing_;  // closed spans that end at or after the moving end
};

}  // namespace lumbrel
