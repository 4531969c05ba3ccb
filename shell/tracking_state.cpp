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
    if (const std::optional<instant> stalled = busy_.stallSince(ledger_.Current->End)) {
        // Handled right after a stall of the tracker's own, the notice was sent during it, at a
        // moment nothing tells (a sent message has no time of its own): the absence counts from
        // the start of the stall. No sample is taken, since input now is that of the return.
        if (!isPaused(ledger_)) {
            ledger_.switchTo(*stalled, kind::away, "");
        }
    } else {
        sample(now);
        if (!isPaused(ledger_)) {
            ledger_.switchTo(ledger_.Current->End, kind::away, "");
        }
    }
    // Raised after the sample above, which it would stop, and before the save, whose failure box
    // runs a message loop: the resume or unlock notice handled inside that box clears the flag,
    // and nothing may raise it again once the box has closed.
    flag(why) = true;
    persist(now, true);
}

bool& trackingState::flag(awayReason why) {
    switch (why) {
    case awayReason::suspended:
        return suspended_;
    case awayReason::locked:
        return locked_;
    case awayReason::disconnected:
        return disconnected_;
    }
    return locked_;  // not reached: every reason is named above
}

void trackingState::comeBack(awayReason why, const instant& now) {
    // Cleared before the sample, or that sample would be skipped.
    flag(why) = false;
    sample(now);
}

void trackingState::sample(const instant& now) {
    // Input seen while away (another user at the console, keys on a locked screen) is not this
    // user's: only the notice that ends every reason resumes sampling.
    if (!ledger_.Current || away()) {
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
    // Work of the tracker's own that blocked this thread delayed this sample; the time it took
    // awake was the tracker's, not the user's.
    ledger_.sample(now, idle, app(), busy_.freeAgain());
    saves_.markDirty();
}

void trackingState::sessionMayEnd(const instant& now) {
    sample(now);
    savedForSessionEnd_ = saves_.persist(ledger_, now, true, owner_, failureTold::inFooterOnly);
}

void trackingState::sessionEnds(bool ends, const instant& now) {
    if (ends && !savedForSessionEnd_) {
        sample(now);
        saves_.persist(ledger_, now, true, owner_, failureTold::inFooterOnly);
    }
    savedForSessionEnd_ = false;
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
