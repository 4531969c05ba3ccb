#pragma once
// What is tracked: the ledger and everything that decides how samples change it and when it is
// saved. Every operation is told the instant it happens at, so all it does within one event
// reads one clock value.

#include <string>

#include "ledger/time/clock.h"
#include "ledger/history/file_ops.h"
#include "ledger/ledger.h"
#include "ledger/running_totals.h"
#include "shell/autosave.h"
#include "shell/desktop.h"
#include "shell/own_work.h"
#include "shell/part_access.h"

namespace lumbrel {

// Why sampling stops until the machine comes back. A session is disconnected when another user
// takes the console (fast user switching) or a Remote Desktop connection ends or moves it,
// which need not lock it: whoever is at the machine then is not this user.
enum class awayReason { suspended, locked, disconnected };

// The figures of the status line.
struct timerFigures {
    duration today{0};    // active time of the current day
    duration session{0};  // active time since the session began, of every task it ran; 0 without one
};

class trackingState {
public:
    trackingState(desktop& os, clockSource& clock, fileOps& files)
        : os_(os), clock_(clock), busy_(clock), saves_(os, clock, files, busy_) {}

    // Loads the history at `path` into the ledger; saves go there from now on.
    status load(std::string path);
    // The window that owns the failure boxes of saves.
    void tellThrough(windowHandle owner) { owner_ = owner; }

    lumbrel::ledger& ledger() { return ledger_; }
    const lumbrel::ledger& ledger() const { return ledger_; }
    const autosave& saves() const { return saves_; }
    // Work of the tracker's own that blocks the thread; the gap rule excuses its awake time.
    ownWork& busy() { return busy_; }
    bool suspended() const { return suspended_; }
    bool locked() const { return locked_; }
    bool disconnected() const { return disconnected_; }
    const std::string& lastApp() const { return lastApp_; }

    // The foreground application's name, or the last one known.
    std::string app();
    void begin(const task& t, const instant& now);
    // While a session runs on another task: its open span ends at the last sample and one for `t`
    // begins there; the session goes on. Does nothing on the running task; begins when none runs.
    void changeTask(const task& t, const instant& now);
    void pause(const instant& now);  // or resume a paused session
    void stop(const instant& now);
    // Turns the open span Away and stops sampling until `comeBack` for the same reason.
    void markAway(awayReason why, const instant& now);
    void comeBack(awayReason why, const instant& now);
    void sample(const instant& now);
    // The Windows session ends: Windows asks every top-level window whether it may
    // (WM_QUERYENDSESSION), then tells them whether it does (WM_ENDSESSION). The history is saved
    // once, when asked, and again when told only if that save failed. Neither save opens a box;
    // a failure stays in the footer should the session go on.
    void sessionMayEnd(const instant& now);
    void sessionEnds(bool ends, const instant& now);
    bool persist(const instant& now, bool force) { return saves_.persist(ledger_, now, force, owner_); }
    // Ends the session and saves, until no session is open (one may begin inside the failure box
    // of a save). False while the save fails.
    bool finishAll();
    timerFigures figures(const instant& now);

private:
    bool& flag(awayReason why);
    bool away() const { return suspended_ || locked_ || disconnected_; }

    desktop& os_;
    clockSource& clock_;
    ownWork busy_;
    autosave saves_;
    lumbrel::ledger ledger_;
    windowHandle owner_;
    std::string lastApp_;
    bool suspended_ = false;
    bool locked_ = false;
    bool disconnected_ = false;
    bool savedForSessionEnd_ = false;  // the save when the session was asked to end succeeded
    // Today's and the session's totals between ticks, so a tick visits only what changed.
    runningTotals todayTotals_;
    runningTotals sessionTotals_;

    friend struct testing::partAccess;
};

}  // namespace lumbrel
