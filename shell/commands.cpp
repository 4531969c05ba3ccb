// The one handler behind every button of both windows and every tray-menu item.

#include "ledger/periods.h"
#include "ledger/unicode.h"
#include "shell/control_lookup.h"
#include "shell/ids.h"
#include "shell/report_choices.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

// GetWindowTextW's buffer: at most 255 units and the NUL.
constexpr int nameBufferUnits = 256;

void startSelectedTask(window& w) {
    const auto [chosen, found] = w.selected();
    // Stopping here matters: the task returned with a false flag is blank, and a blank task is
    // what startGeneral hands to begin.
    if (!found) {
        w.alert(w.hwnd, "Select a recurring task first.", win::mbIconInformation);
        return;
    }
    w.begin(chosen);
}

// False when the ledger refused the name: the field keeps its text and nothing is rendered.
bool addTaskFromField(window& w) {
    const handle field = controlHandle(w, ids::taskName);
    const std::string name = utf16ToUtf8(w.os.windowText(field, nameBufferUnits));
    const bool weekly = w.os.sendMessage(controlHandle(w, ids::weekly), win::bmGetCheck, 0, 0) == win::bstChecked;
    if (const status refused = w.ledger.addTask(name, weekly); !refused.ok()) {
        w.alert(w.hwnd, refused.error().text, win::mbIconWarning);
        return false;
    }
    // Directly, not through `text`: its remembered text for the field is still the empty initial
    // one and would skip the call.
    w.os.setWindowText(field, u"");
    // Reached only once the ledger has taken the task, so a refused name causes no save.
    w.persist(true);
    w.renderTasks();
    return true;
}

void deleteSelectedTask(window& w) {
    const auto [chosen, found] = w.selected();
    if (!found) {
        return;
    }
    // The running task is turned away before the question is asked. Current is tested first
    // because TaskID is read through it.
    if (w.ledger.Current && w.ledger.Current->TaskID == chosen.ID) {
        w.alert(w.hwnd, "Stop this task before deleting it.", win::mbIconWarning);
        return;
    }
    const std::string question =
        "Delete \u201C" + chosen.Name + "\u201D? Its tracked time will remain in your reports.";
    if (w.alert(w.hwnd, question, win::mbYesNoWarning) != win::idYes) {
        return;
    }
    // Removal goes by ID, not by row: chosen is a copy made before the box opened, so it still
    // means the task named in the question even if Tasks has changed since.
    w.ledger.removeTask(chosen.ID);
    w.persist(true);
    w.renderTasks();
}

void choosePeriod(window& w) {
    const auto row = static_cast<std::size_t>(w.os.sendMessage(controlHandle(w, ids::periodList), win::cbGetCurSel, 0, 0));
    // CB_ERR (-1) read as unsigned falls out here too.
    if (row >= periodRows.size()) {
        return;
    }
    w.periodKind = periodRows[row].kind;
    // The offset counts periods of the chosen kind, so a -3 kept from the old kind would show the
    // third period back of the new one.
    w.offset = 0;
    w.renderReport();
}

}  // namespace

// List rows and ledger.Tasks are matched by index alone, so the list must hold the tasks in ledger
// order and be rendered again after they change. With no selection the list answers LB_ERR (-1),
// which as an unsigned value is larger than any size and gives the blank task with false.
std::pair<task, bool> window::selected() {
    const auto row = static_cast<std::size_t>(os.sendMessage(controlHandle(*this, ids::taskList), win::lbGetCurSel, 0, 0));
    if (row < ledger.Tasks.size()) {
        return {ledger.Tasks[row], true};
    }
    return {task{}, false};
}

void window::command(int id) {
    switch (id) {
    case ids::miniStart:
        if (ledger.Current) {
            pause();
        } else {
            begin(task{});
        }
        break;
    case ids::startGeneral:
        begin(task{});
        break;
    case ids::miniStop:
    case ids::stop:
        stop();
        break;
    case ids::miniOpen:
    case ids::openMain:
        open();
        break;
    case ids::pause:
        pause();
        break;
    case ids::tasksView:
    case ids::hoursView:
    case ids::appUsageView:
    case ids::activityView:
        // The result is dereferenced unchecked, so viewOfButton must know each of the four ids
        // above.
        view = *viewOfButton(id);
        renderView();
        break;
    case ids::startTask:
        startSelectedTask(*this);
        break;
    case ids::addTask:
        if (!addTaskFromField(*this)) {
            return;
        }
        break;
    case ids::deleteTask:
        deleteSelectedTask(*this);
        break;
    case ids::previous:
        --offset;
        renderReport();
        break;
    case ids::next:
        // Keeps the offset at zero or below: from -1 one press gives 0, and further presses
        // neither move nor redraw the report.
        if (offset < 0) {
            ++offset;
            renderReport();
        }
        break;
    case ids::refresh:
        renderReport();
        break;
    case ids::exportCsv:
        exportCSV();
        break;
    case ids::makerPage:
        if (!shellOpen(config.makerPage)) {
            alert(hwnd, "Visit " + config.makerPage, win::mbIconInformation);
        }
        break;
    case ids::collapse:
        collapse();
        break;
    case ids::quit:
        quit();
        break;
    case ids::periodList:
        choosePeriod(*this);
        break;
    default:
        break;
    }
    // Reached after every command except a refused task name, which returns early; an unknown id
    // or a deletion answered with No still renders the timer.
    renderTimer();
}

}  // namespace lumbrel
