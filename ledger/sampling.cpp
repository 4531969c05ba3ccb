// The sampling rule: turns a stream of (instant, idle time, application) samples into spans.
// Pure ledger logic; the caller reads the clock and the probes.

#include "ledger/ledger.h"

namespace lumbrel {

namespace {

// A wall clock that moves more than this against the monotonic clock between two samples was
// set (by hand or by time synchronisation); less is the ordinary jitter of two clocks read one
// after the other.
constexpr duration clockChangeLimit = std::chrono::seconds(1);

instant wallClockOnly(instant t) {
    t.hasMono = false;
    return t;
}

// Whether the wall clock moved more than the limit against the monotonic clock from `last` to
// `at`, both clock readings.
bool wallClockChanged(const instant& last, const instant& at) {
    const duration monotonic = at - last;
    const duration wall = wallClockOnly(at) - wallClockOnly(last);
    duration::rep skew = 0;
    if (__builtin_sub_overflow(wall.count(), monotonic.count(), &skew)) {
        return true;
    }
    return skew > clockChangeLimit.count() || skew < -clockChangeLimit.count();
}

}  // namespace

void ledger::sample(const instant& at, duration idle, std::string_view appName, const instant& busyUntil) {
    if (!Current || at < Current->End) {
        return;
    }
    // The written wall clock is the one the machine shows, which time synchronisation slews
    // against the monotonic clock by a few parts per million: following it keeps the spans where
    // the wall clock is and never lets a slow drift split a span. Only a step of the wall clock
    // between two consecutive samples (more than the limit against the time that passed) is a
    // change of the clock: the open span ends at its last sample, and the same span continues
    // from that moment as the new wall clock tells it, so nothing is stretched over the jump.
    instant now = at;
    if (at.hasMono && Current->End.hasMono) {
        if (wallClockChanged(Current->End, at)) {
            const duration sinceLast = at - Current->End;
            entry continued = *Current;
            continued.Start = at - sinceLast;
            continued.End = continued.Start;
            // A clock that ran fast and is set straight back by less than the open span has lasted
            // would repeat the end of that span: those seconds were never real, so the span ends,
            // on both clocks, where the continued one starts on the wall clock. A larger step
            // leaves the span whole.
            const duration stepBack = wallClockOnly(Current->End) - wallClockOnly(continued.Start);
            const duration lasted = wallClockOnly(Current->End) - wallClockOnly(Current->Start);
            close(stepBack > duration(0) && stepBack < lasted ? Current->End - stepBack : Current->End);
            Current = std::move(continued);
        } else if (wallClockOnly(at) < wallClockOnly(Current->End)) {
            // A step back smaller than the limit: the written time stands still until the wall
            // clock is past the last sample again, so the span never runs backwards and the next
            // one never starts before it ends.
            now.unixSeconds = Current->End.unixSeconds;
            now.nanos = Current->End.nanos;
            now.offset = Current->End.offset;
            now.local = Current->End.local;
        }
    }
    // Time without samples: the machine slept or the process stalled. Only a running span
    // turns into away time; idle, away and paused spans simply continue. The time counts from
    // the moment the caller was free to sample again: while it was busy with its own work the
    // span ran on, and whatever comes after is measured from there.
    instant heardFrom = Current->End;
    if (busyUntil.hasMono && Current->End.hasMono && Current->End < busyUntil && busyUntil < now) {
        heardFrom = Current->End + (busyUntil - Current->End);
    }
    if (now - heardFrom > gapLimit && Current->Kind == kind::active) {
        switchTo(heardFrom, kind::away, "");
    }
    const bool idleNow = idle >= idleLimit;
    const spanKind k = Current->Kind;
    if (k == kind::away) {
        if (!idleNow) {
            switchTo(now, kind::active, appName);
        }
    } else if (k == kind::idle) {
        if (!idleNow) {
            // Idleness ended at the last input, not at this sample.
            switchTo(now - idle, kind::active, appName);
        }
    } else if (k == kind::active) {
        if (!idleNow) {
            switchTo(now, kind::active, appName);
        } else {
            // The span went idle when the idleness reached the limit.
            switchTo(now - idle + idleLimit, kind::idle, "");
        }
    }
    Current->End = now;
}

}  // namespace lumbrel
