// Session control: what the user's commands and the machine's events do to the ledger. Each
// operation finishes changing the ledger before it saves, because a save may show a message box
// whose loop runs timer ticks (and so `sample`) before it returns.

#include "ledger/periods.h"
#include "shell/probes.h"
#include "shell/tracking_state.h"

namespace lumbrel {

namespace {

bool isPaused(const ledger& l) {
    return l.Current && l.Current->Kind == kind::paused;
}

}  // namespace

status trackingState::load(std::string path) {
    result<lumbrel::ledger> loaded = saves_.load(std::move(path));
    if (!loaded) {
        return loaded.err();
    }
    ledger_ = std::move(loaded.value());
    return {};
}

std::string trackingState::app() {
    std::string name = foreground(os_);
    if (!name.empty()) {
        lastApp_ = std::move(name);
    }
    if (lastApp_.empty()) {
        lastApp_ = "Unknown application";
    }
    return lastApp_;
}

void trackingState::begin(const task& t, const instant& now) {
    const std::string appName = app();
    if (!ledger_.Current) {
        ledger_.start(now, t, appName);
    }
    persist(now, true);
}

void trackingState::changeTask(const task& t, const instant& now) {
    if (!ledger_.Current) {
        begin(t, now);
        return;
    }
    if (ledger_.Current->TaskID == t.ID) {
        return;
    }
    sample(now);
    const std::string appName = app();
    const instant at = ledger_.Current->End;
    const instant session = ledger_.SessionStart;
    ledger_.close(at);
    ledger_.start(at, t, appName);
    ledger_.SessionStart = session;
    persist(now, true);
}

void trackingState::pause(const instant& now) {
    if (!ledger_.Current) {
        return;
    }
    sample(now);
    // The switch happens at the last applied sample: the current instant, or, while suspended or
    // locked, the moment sampling stopped.
    const instant at = ledger_.Current->End;
    if (isPaused(ledger_)) {
        ledger_.switchTo(at, kind::active, app());
    } else {
        ledger_.switchTo(at, kind::paused, "");
    }
    persist(now, true);
}

void trackingState::stop(const instant& now) {
    sample(now);
    ledger_.finish();
    persist(now, true);
}

void trackingState::markAway(awayReason why, const instant& now) {
    if (!ledger_.Current) {
        flag(why) = true;
        return;
    }
    sample(now);
    if (!isPaused(ledger_)) {
        ledger_.switchTo(ledger_.Current->End, kind::away, "");
    }
    // Raised after the sample above, which it would stop, and before the save, whose failure box
    // runs a message loop: the resume or unlock notice handled inside that box clears the flag,
    // and nothing may raise it again once the box has closed.
    flag(why) = true;
    persist(now, true);
}

void trackingState::comeBack(awayReason why, const instant& now) {
    // Cleared before the sample, or that sample would be skipped.
    flag(why) = false;
    sample(now);
}

void trackingState::sample(const instant& now) {
    if (!ledger_.Current || suspended_ || locked_) {
        return;
    }
    const idleReading reading = idleTime(os_);
    duration idle = reading.idle;
    if (!reading.ok) {
        // Unreadable idle time counts as away: the span turns Away at the last sample, and an idle
        // time of exactly the limit keeps it Away while its End moves on.
        if (!isPaused(ledger_)) {
            ledger_.switchTo(ledger_.Current->End, kind::away, "");
        }
        idle = idleLimit;
    }
    // A save that blocked this thread (a slow or sleeping disk, a network share, lock retries)
    // delayed this sample; that time was the tracker's own, not the user's.
    ledger_.sample(now, idle, app(), saves_.lastSave());
    saves_.markDirty();
}

void trackingState::checkpoint(const instant& now) {
    sample(now);
    persist(now, true);
}

bool trackingState::finishAll() {
    // Each round follows a save whose failure box may have run for minutes, so each reads the clock.
    do {
        const instant now = clock_.now();
        sample(now);
        ledger_.finish();
        if (!persist(now, true)) {
            // Everything stays so that the user can retry; the session stays ended.
            return false;
        }
    } while (ledger_.Current);
    return true;
}

timerFigures trackingState::figures(const instant& now) {
    const periodBounds today = bounds(period::day, now, 0);
    const spanView spans = ledger_.entries();
    timerFigures shown;
    shown.today = todayTotals_.period(spans, today.start, today.end, -1).active;
    if (ledger_.Current) {
        // Every task's: a switch of task does not begin a new session.
        shown.session = sessionTotals_.upTo(spans, ledger_.SessionStart, now, -1).active;
    }
    return shown;
}

}  // namespace lumbrel
