// Bringing the controls into line with the ledger. Every call recomputes from the ledger (the
// timer's running totals give the figures a full scan would), and `text` leaves controls whose
// text has not changed alone.

#include <string>

#include "ledger/periods.h"
#include "shell/control_lookup.h"
#include "shell/ids.h"
#include "shell/report_choices.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

// Refreshes the status line, the mini timer and the enabled state of the session buttons. All of
// it hangs on whether the ledger has a current entry, and a paused entry counts as one.
void window::renderTimer() {
    const instant now = clock.now();
    const periodBounds today = bounds(period::day, now, 0);
    const spanView spans = ledger.entries();
    const duration todayActive = todayTotals.period(spans, today.start, today.end, -1).active;

    duration session{0};
    std::string state = "Ready";
    const bool open = ledger.Current.has_value();
    if (open) {
        // Counts from the session's start up to now, for the current entry's task; with no current
        // entry the session stays at zero.
        session = sessionTotals.upTo(spans, ledger.SessionStart, now, ledger.Current->TaskID).active;
        state = ledger.Current->Kind + " / " + std::string(label(*ledger.Current));
    }

    text(ids::status, "Worked today  " + elapsed(todayActive) + "       Session  " + elapsed(session) + "       " + state);
    text(ids::miniSession, elapsed(session));
    text(ids::miniToday, "Today " + elapsed(todayActive));

    const bool paused = open && ledger.Current->Kind == kind::paused;
    text(ids::pause, paused ? "Resume" : "Pause");
    // One mini button serves three states: Start with no entry, Pause while one runs, Resume while
    // it is paused. So it is not in the list below and is never disabled here.
    text(ids::miniStart, paused ? "Resume" : open ? "Pause" : "Start");

    for (const int id : {ids::startGeneral, ids::startTask, ids::pause, ids::stop, ids::miniStop}) {
        const auto found = controls.find(id);
        // The mini timer's Stop button exists only once `showMini` has created that window, so a
        // missing id is skipped.
        if (found == controls.end()) {
            continue;
        }
        const bool startsSomething = id == ids::startGeneral || id == ids::startTask;
        os.enableWindow(found->second.HWND, startsSomething ? !open : open);
    }

    text(ids::footer, !saveErr.ok() ? "Save failed. Use Stop or Quit to retry." : "Local history / Idle after 5 minutes");
}

void window::renderView() {
    const bool tasks = view == reportView::tasks;
    // The task list and the period list both start at (20, 174), so one group must be hidden while
    // the other shows.
    for (const int id : taskControls) {
        os.showWindow(controlHandle(*this, id), tasks ? win::swShow : win::swHide);
    }
    for (const int id : reportControls) {
        os.showWindow(controlHandle(*this, id), tasks ? win::swHide : win::swShow);
    }
    for (const viewButton& button : viewButtons) {
        const std::string name(button.label);
        // Every button is relabelled, which also takes the bullet off the view left behind.
        text(button.id, button.view == view ? "\u2022 " + name : name);
    }
    if (tasks) {
        renderTasks();
    } else {
        renderReport();
    }
}

void window::renderTasks() {
    const handle list = controlHandle(*this, ids::taskList);
    // No selection (LB_ERR, -1) read as unsigned is larger than any task count.
    const auto remembered = static_cast<std::size_t>(os.sendMessage(list, win::lbGetCurSel, 0, 0));
    // Emptying the list box drops its selection, so the selected row has to be read before this.
    os.sendMessage(list, win::lbResetContent, 0, 0);
    const spanView spans = ledger.entries();
    for (const task& t : ledger.Tasks) {
        // A weekly task is totalled over the current week, any other over today.
        const periodBounds b = bounds(t.Weekly ? period::week : period::day, clock.now(), 0);
        const duration total = totals(spans, b.start, b.end, t.ID).active;
        const std::string row = t.Name + "   /   " + (t.Weekly ? "Weekly" : "Daily") + "   /   " + elapsed(total);
        os.sendTextMessage(list, win::lbAddString, 0, wide(row));
    }
    // The hint takes up a row with no task behind it, so it is left unselected.
    if (ledger.Tasks.empty()) {
        os.sendTextMessage(list, win::lbAddString, 0, wide("No recurring tasks. Add one below or start General tracking."));
        return;
    }
    // The selection is kept by position, not by task: with three tasks and row 1 selected,
    // deleting that task selects the one that moves up into row 1; deleting the last one, row 2,
    // falls back to row 0.
    const std::size_t row = remembered < ledger.Tasks.size() ? remembered : 0;
    os.sendMessage(list, win::lbSetCurSel, row, 0);
}

}  // namespace lumbrel
