#include "ledger/periods.h"

#include <cinttypes>
#include <cstdio>

namespace lumbrel {

namespace {

// Midnight of the date `c` in the zone of `like`.
instant midnightIn(const instant& like, civil c) {
    c.hour = 0;
    c.minute = 0;
    c.second = 0;
    c.nanos = 0;
    return like.local ? localInstant(c) : fixedInstant(c, like.offset);
}

// Monday 0 ... Sunday 6.
std::int64_t daysSinceMonday(const instant& base) {
    return (civilOf(base).weekday + 6) % 7;
}

}  // namespace

// Every shift goes through the calendar: a day with a daylight-saving change lasts 23 or 25
// hours, and every period must still begin and end at a local midnight.
periodBounds bounds(int kind, const instant& at, std::int64_t offset) {
    const instant base = midnightIn(at, civilOf(at));
    periodBounds b;
    switch (kind) {
    case weekPeriod:
        b.start = addCalendar(base, 0, 0, 7 * offset - daysSinceMonday(base));
        b.end = addCalendar(b.start, 0, 0, 7);
        break;
    case monthPeriod: {
        civil first = civilOf(base);
        first.day = 1;
        b.start = addCalendar(midnightIn(base, first), 0, offset, 0);
        b.end = addCalendar(b.start, 0, 1, 0);
        break;
    }
    default:
        b.start = addCalendar(base, 0, 0, offset);
        b.end = addCalendar(b.start, 0, 0, 1);
        break;
    }
    return b;
}

clippedSpan overlap(const entry& e, const instant& start, const instant& end) {
    return clippedSpan{start < e.Start ? e.Start : start, e.End < end ? e.End : end};
}

void addShare(activeIdle& sums, const entry& e, const instant& start, const instant& end, std::int64_t taskId) {
    if (taskId >= 0 && e.TaskID != taskId) {
        return;
    }
    const clippedSpan clipped = overlap(e, start, end);
    if (clipped.empty()) {
        return;
    }
    if (e.Kind == kind::idle) {
        sums.idle += clipped.length();
    } else if (e.Kind == kind::active) {
        sums.active += clipped.length();
    }
}

activeIdle totals(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId) {
    activeIdle sums;
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            addShare(sums, spans[i], start, end, taskId);
        }
    }
    return sums;
}

std::string elapsed(duration d) {
    const std::int64_t whole = d.count() < 0 ? 0 : d.count() / 1'000'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

}  // namespace lumbrel
