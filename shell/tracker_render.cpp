// Bringing the controls into line with the ledger. Every call recomputes from the ledger (the
// timer's running totals give the figures a full scan would), and `text` leaves controls whose
// text has not changed alone.

#include <algorithm>
#include <string>

#include "ledger/periods.h"
#include "shell/ids.h"
#include "shell/report_choice.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/tracker.h"

namespace lumbrel {

void tracker::renderTimer(const instant& now) {
    const ledger& l = tracking_.ledger();
    const timerFigures figures = tracking_.figures(now);
    std::string state = "Ready";
    const bool open = l.Current.has_value();
    if (open) {
        state = std::string(kindText(l.Current->Kind)) + " / " + std::string(label(*l.Current));
    }

    windows_.text(ids::status, "Worked today  " + elapsed(figures.today) + "       Session  " + elapsed(figures.session) +
                                   "       " + state);
    windows_.text(ids::miniSession, elapsed(figures.session));
    windows_.text(ids::miniToday, "Today " + elapsed(figures.today));

    const bool paused = open && l.Current->Kind == kind::paused;
    std::string running = "Ready";
    if (open) {
        running = l.Current->TaskID == 0 ? std::string("General") : std::string(label(*l.Current));
        if (paused) {
            running = "Paused \u00B7 " + running;
        }
    }
    windows_.text(ids::miniTask, running);
    tray_.show(windows_.hwnd(), windows_.trayIconFor(trayStateOf(l)), trayTipText(l, figures.session));
    renderRunningTask(now);

    windows_.text(ids::pause, paused ? "Resume" : "Pause");
    windows_.text(ids::miniStart, paused ? "Resume" : open ? "Pause" : "Start");

    // Each with the button that takes over its keyboard focus when it is disabled. Start Task
    // switches a running session to the selected task, so it stays enabled.
    struct buttonState {
        int id;
        bool enabled;
        int focusInstead;
    };
    const buttonState buttons[] = {
        {ids::startGeneral, !open, ids::pause}, {ids::startTask, true, 0},
        {ids::pause, open, ids::startGeneral},  {ids::stop, open, ids::startGeneral},
        {ids::miniStop, open, ids::miniStart},
    };
    // The enabled ones first, so that the focus of one disabled after has a place to go.
    for (const bool enabling : {true, false}) {
        for (const buttonState& b : buttons) {
            const windowHandle button = windows_.controlHandle(b.id);
            if (button && b.enabled == enabling) {
                enableKeepingFocus(os_, button, b.enabled, b.focusInstead ? windows_.controlHandle(b.focusInstead) : windowHandle{});
            }
        }
    }

    windows_.text(ids::footer, !tracking_.saves().saveErr().ok() ? "Save failed. Use Stop or Quit to retry."
                                                           : "Local history / Idle after 5 minutes");
}

void tracker::renderView(const instant& now) {
    const bool tasks = report_.view == taskList;
    for (const int id : windows_.taskControls()) {
        os_.showWindow(windows_.controlHandle(id), tasks ? win::swShow : win::swHide);
    }
    for (const int id : windows_.reportControls()) {
        os_.showWindow(windows_.controlHandle(id), tasks ? win::swHide : win::swShow);
    }
    for (const viewButton& button : viewButtons) {
        const std::string name(button.label);
        windows_.text(button.id, button.view == report_.view ? "\u2022 " + name : name);
    }
    if (tasks) {
        renderTasks();
    } else {
        renderReport(now);
    }
}

namespace {

std::string taskRow(const task& t, duration total) {
    return t.Name + "   /   " + (t.Weekly ? "Weekly" : "Daily") + "   /   " + elapsed(total);
}

}  // namespace

// Once a second: only the running task's total moves, and its running totals visit only what
// changed since the last tick, so the row costs the same after years of history as on day one.
void tracker::renderRunningTask(const instant& now) {
    const ledger& l = tracking_.ledger();
    if (report_.view != taskList || !l.Current || l.Current->TaskID == 0) {
        return;
    }
    const auto found = std::find_if(l.Tasks.begin(), l.Tasks.end(), [&](const task& t) { return t.ID == l.Current->TaskID; });
    const auto row = static_cast<std::size_t>(found - l.Tasks.begin());
    if (found == l.Tasks.end() || row >= taskRows_.size()) {
        return;
    }
    const periodBounds b = bounds(found->Weekly ? period::week : period::day, now, 0);
    const std::string text = taskRow(*found, runningTask_.period(l.entries(), b.start, b.end, found->ID).active);
    if (text == taskRows_[row]) {
        return;
    }
    const windowHandle list = windows_.controlHandle(ids::taskList);
    // A row's text cannot be changed in place: it is removed and inserted again, which takes the
    // selection with it when it was on that row.
    const lresult selection = os_.sendMessage(list, win::lbGetCurSel, 0, 0);
    os_.sendMessage(list, win::lbDeleteString, row, 0);
    os_.sendTextMessage(list, win::lbInsertString, row, wide(text));
    if (selection == static_cast<lresult>(row)) {
        os_.sendMessage(list, win::lbSetCurSel, row, 0);
    }
    taskRows_[row] = text;
}

// Each row reads the clock afresh: the rows are rendered outside the tick, and a row's day or week
// is the one current when it is drawn.
void tracker::renderTasks() {
    const windowHandle list = windows_.controlHandle(ids::taskList);
    // No selection (LB_ERR, -1) read as unsigned is larger than any task count.
    const auto remembered = static_cast<std::size_t>(os_.sendMessage(list, win::lbGetCurSel, 0, 0));
    os_.sendMessage(list, win::lbResetContent, 0, 0);
    const ledger& l = tracking_.ledger();
    const spanView spans = l.entries();
    taskRows_.clear();
    for (const task& t : l.Tasks) {
        const periodBounds b = bounds(t.Weekly ? period::week : period::day, clock_.now(), 0);
        const duration total = totals(spans, b.start, b.end, t.ID).active;
        taskRows_.push_back(taskRow(t, total));
        os_.sendTextMessage(list, win::lbAddString, 0, wide(taskRows_.back()));
    }
    if (l.Tasks.empty()) {
        os_.sendTextMessage(list, win::lbAddString, 0, wide("No recurring tasks. Add one below or start General tracking."));
        return;
    }
    const std::size_t row = remembered < l.Tasks.size() ? remembered : 0;
    os_.sendMessage(list, win::lbSetCurSel, row, 0);
}

}  // namespace lumbrel
