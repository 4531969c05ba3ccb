// Bringing the controls into line with the ledger. Every call recomputes from the ledger (the
// timer's running totals give the figures a full scan would), and `text` leaves controls whose
// text has not changed alone.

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
    windows_.text(ids::pause, paused ? "Resume" : "Pause");
    windows_.text(ids::miniStart, paused ? "Resume" : open ? "Pause" : "Start");

    for (const int id : {ids::startGeneral, ids::startTask, ids::pause, ids::stop, ids::miniStop}) {
        const windowHandle button = windows_.controlHandle(id);
        if (!button) {
            continue;
        }
        const bool startsSomething = id == ids::startGeneral || id == ids::startTask;
        os_.enableWindow(button, startsSomething ? !open : open);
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

// Each row reads the clock afresh: the rows are rendered outside the tick, and a row's day or week
// is the one current when it is drawn.
void tracker::renderTasks() {
    const windowHandle list = windows_.controlHandle(ids::taskList);
    // No selection (LB_ERR, -1) read as unsigned is larger than any task count.
    const auto remembered = static_cast<std::size_t>(os_.sendMessage(list, win::lbGetCurSel, 0, 0));
    os_.sendMessage(list, win::lbResetContent, 0, 0);
    const ledger& l = tracking_.ledger();
    const spanView spans = l.entries();
    for (const task& t : l.Tasks) {
        const periodBounds b = bounds(t.Weekly ? period::week : period::day, clock_.now(), 0);
        const duration total = totals(spans, b.start, b.end, t.ID).active;
        const std::string row = t.Name + "   /   " + (t.Weekly ? "Weekly" : "Daily") + "   /   " + elapsed(total);
        os_.sendTextMessage(list, win::lbAddString, 0, wide(row));
    }
    if (l.Tasks.empty()) {
        os_.sendTextMessage(list, win::lbAddString, 0, wide("No recurring tasks. Add one below or start General tracking."));
        return;
    }
    const std::size_t row = remembered < l.Tasks.size() ? remembered : 0;
    os_.sendMessage(list, win::lbSetCurSel, row, 0);
}

}  // namespace lumbrel
