// The commands of every button of both windows and every tray-menu item, one row each. The
// command's instant is read once, by whoever dispatches it, and everything it does works with it.

#include <algorithm>
#include <cassert>
#include <optional>

#include "ledger/periods.h"
#include "ledger/text/unicode.h"
#include "shell/command.h"
#include "shell/ids.h"
#include "shell/report_choice.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/tracker.h"

namespace lumbrel {

namespace {

// GetWindowTextW's buffer: at most 255 units and the NUL.
constexpr int nameBufferUnits = 256;

// False when the ledger refused the name: the field keeps its text and nothing is rendered.
bool addTaskFromField(desktop& os, windowSet& windows, trackingState& tracking, const instant& now) {
    // The name reaches the ledger as UTF-8 and cut to the buffer: of a pasted name of 300 units,
    // the first 255 arrive.
    const windowHandle field = windows.controlHandle(ids::taskName);
    const std::string name = utf16ToUtf8(os.windowText(field, nameBufferUnits));
    const bool weekly = os.sendMessage(windows.controlHandle(ids::weekly), win::bmGetCheck, 0, 0) == win::bstChecked;
    if (const status refused = tracking.ledger().addTask(name, weekly); !refused.ok()) {
        alert(os, windows.hwnd(), refused.error().text, win::mbIconWarning);
        return false;
    }
    // Directly, not through `text`: its remembered text for the field is still the empty initial
    // one and would skip the call.
    os.setWindowText(field, u"");
    // Saved last: a failed save may wait in a message box, and by then the ledger and the emptied
    // field already agree.
    tracking.persist(now, true);
    return true;
}

// The period kind of the period list's selected row; none without a selection.
std::optional<period> chosenPeriod(desktop& os, const windowSet& windows) {
    // The row number is used directly as an index into periodRows, so the list must be filled in
    // that table's order: row 0 stands for periodRows[0].
    const windowHandle list = windows.controlHandle(ids::periodList);
    const auto row = static_cast<std::size_t>(os.sendMessage(list, win::cbGetCurSel, 0, 0));
    // CB_ERR (-1) read as unsigned falls out here too.
    if (row >= periodRows.size()) {
        return std::nullopt;
    }
    return periodRows[row].kind;
}

// False when nothing was deleted.
bool deleteTask(desktop& os, windowHandle owner, trackingState& tracking, const task& chosen, const instant& now) {
    const ledger& l = tracking.ledger();
    // Only the ID is compared, so a paused or away span blocks the deletion too when it carries
    // this task's ID.
    if (l.Current && l.Current->TaskID == chosen.ID) {
        alert(os, owner, "Stop this task before deleting it.", win::mbIconWarning);
        return false;
    }
    const std::string question =
        "Delete \u201C" + chosen.Name + "\u201D? Its tracked time will remain in your reports.";
    // Handlers may run while this question waits and change the ledger's Tasks, so `chosen` must
    // not refer into that vector. The caller passes the copy that `selected` made.
    if (alert(os, owner, question, win::mbYesNoWarning) != win::idYes) {
        return false;
    }
    // Removed by ID and not by row, since rows may have shifted while the question was open.
    tracking.ledger().removeTask(chosen.ID);
    tracking.persist(now, true);
    return true;
}

}  // namespace

// The list's row number doubles as the index into Tasks, so both must keep the same order. Without
// a selection LB_ERR (-1) becomes the largest size_t and fails the bounds check, as does every row
// when there are no tasks. The task is returned as a copy, which stays valid when the ledger
// changes. Callers must look at the bool first: when it is false, the task is just an empty one.
std::pair<task, bool> tracker::selected() {
    const windowHandle list = windows_.controlHandle(ids::taskList);
    const auto row = static_cast<std::size_t>(os_.sendMessage(list, win::lbGetCurSel, 0, 0));
    const auto& tasks = tracking_.ledger().Tasks;
    if (row < tasks.size()) {
        return {tasks[row], true};
    }
    return {task{}, false};
}

// Starting may save, and a failed save waits in a box while other events are handled. The ledger
// may then hold spans later than `now`, so the view is rendered at `stillNow`: with mark 7 and
// events_ still 7 that is `now`, with events_ at 8 it is a fresh reading of the clock. The
// highlight is set last, on the list as rendered.
bool tracker::begin(const task& chosen, const instant& now, std::uint64_t mark) {
    tracking_.begin(chosen, now);
    renderView(stillNow(now, mark));
    selectRunningTask();
    return true;
}

bool tracker::changeTask(const task& chosen, const instant& now, std::uint64_t mark) {
    tracking_.changeTask(chosen, now);
    renderView(stillNow(now, mark));
    selectRunningTask();
    return true;
}

// Looks the task up by ID and turns its position into the row: the third task gives row 2. A span
// with TaskID 0, or a task no longer in the list, leaves the highlight where it was. LB_SETCURSEL
// sends the parent no selection notice, so no command follows from it.
void tracker::selectRunningTask() {
    const ledger& l = tracking_.ledger();
    if (!l.Current || l.Current->TaskID == 0) {
        return;
    }
    const auto found = std::find_if(l.Tasks.begin(), l.Tasks.end(), [&](const task& t) { return t.ID == l.Current->TaskID; });
    if (found != l.Tasks.end()) {
        os_.sendMessage(windows_.controlHandle(ids::taskList), win::lbSetCurSel,
                        static_cast<wparam>(found - l.Tasks.begin()), 0);
    }
}

bool tracker::stop(const instant& now, std::uint64_t mark) {
    tracking_.stop(now);
    renderView(stillNow(now, mark));
    return true;
}

// The view is stored first because `renderView` is handed only the instant.
bool tracker::show(shownView view, const instant& now) {
    report_.view = view;
    renderView(now);
    return true;
}

// A row pairs a command id with its handler, whose result tells `tracker::command` whether to
// render the timer line. The handlers capture nothing: the tracker, the id, the instant and the
// event mark all come in as arguments. This function is a friend of tracker, which lets the rows
// reach its private operations and parts.
std::span<const command> commandTable() {
    using when = const instant&;
    using mark = std::uint64_t;
    // Static, because the returned span only points at the rows and `commandOf` hands out pointers
    // into them.
    static constexpr command table[] = {
        {ids::miniStart, true,
         [](tracker& t, int, when now, mark m) {
             // One button for two cases: with a current span, paused or not, the click goes to
             // `pause`; only without one does it begin a session, with the empty task.
             if (t.tracking_.ledger().Current) {
                 t.tracking_.pause(now);
                 return true;
             }
             return t.begin(task{}, now, m);
         }},
        {ids::miniStop, true, [](tracker& t, int, when now, mark m) { return t.stop(now, m); }},
        {ids::miniOpen, true,
         [](tracker& t, int, when now, mark) {
             t.open(now);
             return true;
         }},
        {ids::startGeneral, true, [](tracker& t, int, when now, mark m) { return t.begin(task{}, now, m); }},
        {ids::pause, true,
         [](tracker& t, int, when now, mark) {
             t.tracking_.pause(now);
             return true;
         }},
        {ids::stop, true, [](tracker& t, int, when now, mark m) { return t.stop(now, m); }},
        {ids::tasksView, true, [](tracker& t, int, when now, mark) { return t.show(taskList, now); }},
        // The report views' buttons: each shows the view its button stands for.
        {ids::hoursView, true, [](tracker& t, int id, when now, mark) { return t.show(viewButtonOf(id)->view, now); }},
        {ids::appUsageView, true,
         [](tracker& t, int id, when now, mark) { return t.show(viewButtonOf(id)->view, now); }},
        {ids::activityView, true,
         [](tracker& t, int id, when now, mark) { return t.show(viewButtonOf(id)->view, now); }},
        {ids::startTask, true,
         [](tracker& t, int, when now, mark m) {
             if (const auto [chosen, found] = t.selected(); found) {
                 return t.changeTask(chosen, now, m);
             }
             alert(t.os_, t.windows_.hwnd(), "Select a recurring task first.", win::mbIconInformation);
             return true;
         }},
        // The check box ticks itself; Add Task reads it. A click changes nothing else.
        {ids::weekly, false, [](tracker&, int, when, mark) { return true; }},
        {ids::addTask, true,
         [](tracker& t, int, when now, mark) {
             if (!addTaskFromField(t.os_, t.windows_, t.tracking_, now)) {
                 return false;
             }
             // The list is rendered before the selection, since the new row must exist to be
             // selected. Taking the last row relies on `addTask` putting the new task at the end
             // of Tasks.
             t.renderTasks();
             // The new task is selected, so that Start Task right after starts it.
             t.os_.sendMessage(t.windows_.controlHandle(ids::taskList), win::lbSetCurSel,
                               t.tracking_.ledger().Tasks.size() - 1, 0);
             return true;
         }},
        {ids::deleteTask, true,
         [](tracker& t, int, when now, mark) {
             // The && keeps the question from being asked without a selection; a click then
             // changes nothing. The list is rendered only after a real deletion.
             if (const auto [chosen, found] = t.selected();
                 found && deleteTask(t.os_, t.windows_.hwnd(), t.tracking_, chosen, now)) {
                 t.renderTasks();
             }
             return true;
         }},
        {ids::previous, true,
         [](tracker& t, int, when now, mark) {
             --t.report_.offset;
             t.renderReport(now);
             return true;
         }},
        {ids::next, true,
         [](tracker& t, int, when now, mark) {
             // Unlike Previous, this step can be declined: on false the report stays as it is
             // shown.
             if (t.report_.next()) {
                 t.renderReport(now);
             }
             return true;
         }},
        {ids::refresh, true,
         [](tracker& t, int, when now, mark) {
             t.renderReport(now);
             return true;
         }},
        {ids::exportCsv, true,
         [](tracker& t, int, when now, mark) {
             t.exportCSV(now);
             return true;
         }},
        {ids::openPage, true,
         [](tracker& t, int, when now, mark) {
             t.openPage(now);
             return true;
         }},
        {ids::makerPage, true,
         [](tracker& t, int, when, mark) {
             // When the page cannot be opened, the box shows its address so that the user can
             // still go there.
             if (!shellOpen(t.os_, t.config_.makerPage)) {
                 alert(t.os_, t.windows_.hwnd(), "Visit " + t.config_.makerPage, win::mbIconInformation);
             }
             return true;
         }},
        {ids::collapse, true,
         [](tracker& t, int, when now, mark) {
             t.collapse(now);
             return true;
         }},
        {ids::quit, true,
         [](tracker& t, int, when, mark) {
             // This can return with the windows still open, when the final save failed and the
             // user may retry.
             t.quit();
             return true;
         }},
        {ids::openMain, false,
         [](tracker& t, int, when now, mark) {
             t.open(now);
             return true;
         }},
        {ids::periodList, false,
         [](tracker& t, int, when now, mark) {
             // Without a selected row the report keeps its period and is not rendered again.
             if (const std::optional<period> kind = chosenPeriod(t.os_, t.windows_)) {
                 t.report_.pickPeriod(*kind);
                 t.renderReport(now);
             }
             return true;
         }},
        {ids::correct, true, [](tracker& t, int, when now, mark) { return t.openCorrection(now); }},
        {ids::correctApply, true, [](tracker& t, int, when now, mark m) { return t.applyCorrection(now, m); }},
        {ids::correctCancel, true,
         [](tracker& t, int, when, mark) {
             t.correction_.hide();
             return true;
         }},
        {ids::correctUndo, true, [](tracker& t, int, when now, mark m) { return t.undoCorrection(now, m); }},
        {ids::promptKeep, true, [](tracker& t, int id, when now, mark m) { return t.answerPrompt(id, now, m); }},
        {ids::promptCount, true, [](tracker& t, int id, when now, mark m) { return t.answerPrompt(id, now, m); }},
        {ids::promptRemove, true, [](tracker& t, int id, when now, mark m) { return t.answerPrompt(id, now, m); }},
    };
    return table;
}

// A linear search in which the first match wins, so a second row with the same id would never run.
// Gives null for an id without a row.
const command* commandOf(int id) {
    for (const command& c : commandTable()) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// Runs one row, then lets `offerReturn` settle the prompt, then renders the timer line.
// `offerReturn` gets the count of closed spans as it is after the run, so spans the command itself
// closed do not count as a new absence.
void tracker::command(int id, const instant& now) {
    const lumbrel::command* entry = commandOf(id);
    // Every id the windows and the tray menu give has its row; the window procedure lets no other
    // id through.
    assert(entry != nullptr && "a command id without a row in the command table");
    // With NDEBUG the assert is gone, and an unknown id is then ignored without any rendering.
    if (entry == nullptr) {
        return;
    }
    // The caller has already counted this command's own event, so the mark includes it. Any growth
    // during the run comes from events handled meanwhile, for example inside a message box.
    const std::uint64_t mark = events_;
    const bool render = entry->run(*this, id, now, mark);
    // A Stop or Quit ends the session the prompt asks about.
    offerReturn(tracking_.ledger().History.size());
    if (render) {
        renderTimer(stillNow(now, mark));
    }
}

}  // namespace lumbrel
