// Session control: what the user's commands and the machine's events do to the ledger. Each
// operation finishes changing the ledger before it saves, because a save may show a message box
// whose loop runs timer ticks (and so `sample`) before it returns.

#include "shell/probes.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

bool isPaused(const ledger& l) {
    return l.Current && l.Current->Kind == kind::paused;
}

}  // namespace

std::string window::app() {
    std::string name = foreground(os);
    if (!name.empty()) {
        lastApp = std::move(name);
    }
    if (lastApp.empty()) {
        lastApp = "Unknown application";
    }
    return lastApp;
}

void window::begin(const task& t) {
    const instant now = clock.now();
    const std::string appName = app();
    if (!ledger.Current) {
        ledger.start(now, t, appName);
    }
    persist(true);
    renderView();
}

void window::pause() {
    if (!ledger.Current) {
        return;
    }
    sample(clock.now());
    // The switch happens at the last applied sample: the current instant, or, while suspended or
    // locked, the moment sampling stopped.
    const instant at = ledger.Current->End;
    if (isPaused(ledger)) {
        ledger.switchTo(at, kind::active, app());
    } else {
        ledger.switchTo(at, kind::paused, "");
    }
    persist(true);
}

void window::stop() {
    sample(clock.now());
    ledger.finish();
    persist(true);
    renderView();
}

void window::markAway(bool& awayFlag) {
    if (!ledger.Current) {
        awayFlag = true;
        return;
    }
    sample(clock.now());
    if (!isPaused(ledger)) {
        ledger.switchTo(ledger.Current->End, kind::away, "");
    }
    // Raised after the sample above, which it would stop, and before the save, whose failure box
    // runs a message loop: the resume or unlock notice handled inside that box clears the flag,
    // and nothing may raise it again once the box has closed.
    awayFlag = true;
    persist(true);
}

void window::sample(const instant& now) {
    if (!ledger.Current || suspended || locked) {
        return;
    }
    const idleReading reading = idleTime(os);
    duration idle = reading.idle;
    if (!reading.ok) {
        // Unreadable idle time counts as away: the span turns Away at the last sample, and an idle
        // time of exactly the limit keeps it Away while its End moves on.
        if (!isPaused(ledger)) {
            ledger.switchTo(ledger.Current->End, kind::away, "");
        }
        idle = idleLimit;
    }
    ledger.sample(now, idle, app());
    dirty = true;
}

void window::checkpoint() {
    sample(clock.now());
    persist(true);
}

}  // namespace lumbrel
