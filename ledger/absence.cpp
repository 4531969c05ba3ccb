/*
 * Finds the stretch of Idle and Away time that a newly opened Active span has ended, and words it
 * for the user. absenceEnded walks the closed spans backwards from the newest, then decides
 * whether the stretch counts and where it starts. absenceText rounds both ends of that result to
 * minutes.
 */
#include "ledger/absence.h"

#include <chrono>
#include <cstdio>

namespace lumbrel {

namespace {

bool gone(spanKind k) {
    return k == spanKind::idle || k == spanKind::away;
}

// To the nearest minute, so that the two times and the length agree.
std::string clock(const instant& t) {
    // Half a minute is added before the seconds are dropped: 10:04:30 shows as 10:05, 10:04:29 as
    // 10:04.
    const civil c = civilOf(toLocal(t + std::chrono::seconds(30)));
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(c.hour), static_cast<long long>(c.minute));
    return text;
}

}  // namespace

std::optional<absence> absenceEnded(const ledger& l, std::size_t closedBefore) {
    const closedSpans& closed = l.History;
    if (!l.Current || l.Current->Kind != spanKind::active || closed.size() <= closedBefore || closed.empty()) {
        return std::nullopt;
    }
    std::size_t first = closed.size() - 1;
    const entry last = closed[first];
    if (!gone(last.Kind) || !(last.End == l.Current->Start)) {
        return std::nullopt;
    }
    // Back over the session's Idle and Away spans that lead up to the return, each starting where
    // the one before it closed.
    bool idle = false;
    duration away{0};
    for (;;) {
        const entry e = closed[first];
        idle = idle || e.Kind == spanKind::idle;
        if (e.Kind == spanKind::away) {
            away += e.End - e.Start;
        }
        // A span that began before the session stays in the stretch but ends the walk. Stopping at
        // index 0 also keeps first - 1 from wrapping around.
        if (first == 0 || e.Start < l.SessionStart) {
            break;
        }
        const entry before = closed[first - 1];
        if (!gone(before.Kind) || !(before.End == e.Start) || before.Start < l.SessionStart) {
            break;
        }
        --first;
    }
    // Idle time of any length is enough; Away time alone must add up to idleLimit or more.
    if (!idle && away < idleLimit) {
        return std::nullopt;
    }
    const entry opening = closed[first];
    instant from = opening.Start;
    if (opening.Kind == spanKind::idle) {
        from = opening.Start - idleLimit;
        if (from < l.SessionStart) {
            from = l.SessionStart;
        }
    }
    return absence{from, l.Current->Start};
}

std::string absenceText(const absence& a) {
    const auto nearestMinute = [](const instant& t) { return floorDiv(t.unixSeconds + 30, 60); };
    // Each end is rounded before subtracting, as clock does: 10:04:40 to 10:46:20 gives 10:05,
    // 10:46 and 41 min, where rounding the 41:40 between them would give 42.
    const std::int64_t minutes = nearestMinute(a.to) - nearestMinute(a.from);
    const std::string length = minutes < 60 ? std::to_string(minutes) + " min"
                                            : std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
    return "You were away " + clock(a.from) + "\u2013" + clock(a.to) + " (" + length + ")";
}

}  // namespace lumbrel
