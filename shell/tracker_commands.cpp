// The one handler behind every button of both windows and every tray-menu item. The command's
// instant is read once, by whoever dispatches it, and everything it does works with it.

#include <optional>

#include "ledger/periods.h"
#include "ledger/text/unicode.h"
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
    tracking.persist(now, true);
    return true;
}

// The period kind of the period list's selected row; none without a selection.
std::optional<period> chosenPeriod(desktop& os, const windowSet& windows) {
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
    if (l.Current && l.Current->TaskID == chosen.ID) {
        alert(os, owner, "Stop this task before deleting it.", win::mbIconWarning);
        return false;
    }
    const std::string question =
        "Delete \u201C" + chosen.Name + "\u201D? Its tracked time will remain in your reports.";
    if (alert(os, owner, question, win::mbYesNoWarning) != win::idYes) {
        return false;
    }
    tracking.ledger().removeTask(chosen.ID);
    tracking.persist(now, true);
    return true;
}

}  // namespace

std::pair<task, bool> tracker::selected() {
    const windowHandle list = windows_.controlHandle(ids::taskList);
    const auto row = static_cast<std::size_t>(os_.sendMessage(list, win::lbGetCurSel, 0, 0));
    const auto& tasks = tracking_.ledger().Tasks;
    if (row < tasks.size()) {
        return {tasks[row], true};
    }
    return {task{}, false};
}

// Each command belongs to one group; its handler answers whether the timer line is rendered
// after it (not when a name was refused: the field keeps the user's text and nothing changes).
bool tracker::sessionCommand(int id, const instant& now, std::uint64_t mark) {
    const auto begin = [&](const task& t) {
        tracking_.begin(t, now);
        renderView(stillNow(now, mark));
    };
    switch (id) {
    case ids::miniStart:
        if (tracking_.ledger().Current) {
            tracking_.pause(now);
        } else {
            begin(task{});
        }
        break;
    case ids::startGeneral:
        begin(task{});
        break;
    case ids::pause:
        tracking_.pause(now);
        break;
    case ids::startTask:
        if (const auto [chosen, found] = selected(); found) {
            tracking_.changeTask(chosen, now);
            renderView(stillNow(now, mark));
        } else {
            alert(os_, windows_.hwnd(), "Select a recurring task first.", win::mbIconInformation);
        }
        break;
    default:  // miniStop, stop
        tracking_.stop(now);
        renderView(stillNow(now, mark));
        break;
    }
    return true;
}

bool tracker::taskCommand(int id, const instant& now, std::uint64_t /*mark*/) {
    if (id == ids::addTask) {
        if (!addTaskFromField(os_, windows_, tracking_, now)) {
            return false;
        }
        renderTasks();
        // The new task is selected, so that Start Task right after starts it.
        os_.sendMessage(windows_.controlHandle(ids::taskList), win::lbSetCurSel,
                        tracking_.ledger().Tasks.size() - 1, 0);
    } else if (const auto [chosen, found] = selected();
               found && deleteTask(os_, windows_.hwnd(), tracking_, chosen, now)) {
        renderTasks();
    }
    return true;
}

bool tracker::reportCommand(int id, const instant& now, std::uint64_t /*mark*/) {
    if (const std::optional<reportView> view = viewOfButton(id)) {
        report_.view = *view;
        renderView(now);
        return true;
    }
    switch (id) {
    case ids::previous:
        --report_.offset;
        renderReport(now);
        break;
    case ids::next:
        if (report_.next()) {
            renderReport(now);
        }
        break;
    case ids::periodList:
        if (const std::optional<period> kind = chosenPeriod(os_, windows_)) {
            report_.pickPeriod(*kind);
            renderReport(now);
        }
        break;
    case ids::exportCsv:
        exportCSV(now);
        break;
    default:  // refresh
        renderReport(now);
        break;
    }
    return true;
}

bool tracker::windowCommand(int id, const instant& now, std::uint64_t /*mark*/) {
    switch (id) {
    case ids::collapse:
        collapse(now);
        break;
    case ids::quit:
        quit();
        break;
    case ids::makerPage:
        if (!shellOpen(os_, config_.makerPage)) {
            alert(os_, windows_.hwnd(), "Visit " + config_.makerPage, win::mbIconInformation);
        }
        break;
    default:  // miniOpen, openMain
        open(now);
        break;
    }
    return true;
}

void tracker::command(int id, const instant& now) {
    struct commandRoute {
        int id;
        bool (tracker::*handler)(int id, const instant& now, std::uint64_t mark);
    };
    static constexpr commandRoute routes[] = {
        {ids::miniStart, &tracker::sessionCommand},   {ids::startGeneral, &tracker::sessionCommand},
        {ids::pause, &tracker::sessionCommand},       {ids::stop, &tracker::sessionCommand},
        {ids::miniStop, &tracker::sessionCommand},    {ids::startTask, &tracker::sessionCommand},
        {ids::addTask, &tracker::taskCommand},        {ids::deleteTask, &tracker::taskCommand},
        {ids::tasksView, &tracker::reportCommand},    {ids::hoursView, &tracker::reportCommand},
        {ids::appUsageView, &tracker::reportCommand}, {ids::activityView, &tracker::reportCommand},
        {ids::previous, &tracker::reportCommand},     {ids::next, &tracker::reportCommand},
        {ids::refresh, &tracker::reportCommand},      {ids::periodList, &tracker::reportCommand},
        {ids::exportCsv, &tracker::reportCommand},    {ids::collapse, &tracker::windowCommand},
        {ids::quit, &tracker::windowCommand},         {ids::makerPage, &tracker::windowCommand},
        {ids::miniOpen, &tracker::windowCommand},     {ids::openMain, &tracker::windowCommand},
    };
    const std::uint64_t mark = events_;
    for (const commandRoute& route : routes) {
        if (route.id == id) {
            if (!(this->*route.handler)(id, now, mark)) {
                return;
            }
            break;
        }
    }
    // An unknown id changes nothing but is answered like any command.
    renderTimer(stillNow(now, mark));
}

}  // namespace lumbrel
