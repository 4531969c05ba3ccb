#pragma once
// Period arithmetic and the duration sums that every figure rests on. Stateless.

#include <cstdint>
#include <string>

#include "ledger/time/instant.h"
#include "ledger/ledger.h"

namespace lumbrel {

// The span of calendar a report or a task's figures cover. A value cast from any other number
// counts as a day.
enum class period { day, week, month };

struct periodBounds {
    instant start;  // included; the first instant of a date in the zone of the instant given
    instant end;    // excluded; the first instant of the date after the period
};

// The day, week (from Monday) or month containing `at`, moved by `offset` whole periods.
// Calendar shifts, never multiples of 24 hours.
periodBounds bounds(period kind, const instant& at, std::int64_t offset);

// The first instant of the date after the date of `t`, in the zone of `t`: usually midnight, but
// 01:00 where a daylight-saving change skips midnight.
instant nextDayStart(const instant& t);

struct clippedSpan {
    instant start;
    instant end;
    bool empty() const { return !(start < end); }
    // On the wall clock, as the history file holds it: spans follow the machine's wall clock
    // through its slow drift, so a figure shown while tracking is the one read back later.
    duration length() const {
        instant from = start;
        instant to = end;
        from.hasMono = to.hasMono = false;
        return to - from;
    }
};

// The span clipped to [start, end). Callers skip it when empty().
clippedSpan overlap(const entry& e, const instant& start, const instant& end);

struct activeIdle {
    duration active{0};
    duration idle{0};
};

// Adds the clipped "Active" or "Idle" time of one span in [start, end) to `sums`, when the span
// belongs to `taskId` (as below).
void addShare(activeIdle& sums, const entry& e, const instant& start, const instant& end, std::int64_t taskId);

// Sums the clipped "Active" and "Idle" time of the spans in [start, end). A negative task id
// selects every span; 0 general tracking only; a positive id that task. Allocates nothing.
activeIdle totals(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId);

// "%02d:%02d:%02d" of whole hours, minutes and seconds; negative counts as zero; hours do not wrap.
std::string elapsed(duration d);

}  // namespace lumbrel
