// The main window's controls: the one way controls are created and their texts changed, and the
// fixed layout of the main window.

#include "shell/ids.h"
#include "shell/names.h"
#include "shell/report_choice.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/window_set.h"

namespace lumbrel {

namespace {

constexpr std::uint32_t pushButton = win::wsTabStop;
constexpr std::uint32_t staticLeft = win::ssLeft;
constexpr std::uint32_t taskListStyle =
    win::wsBorder | win::wsVScroll | win::wsTabStop | win::lbsNoIntegralHeight | win::lbsNotify;
constexpr std::uint32_t nameFieldStyle = win::wsBorder | win::wsTabStop | win::esAutoHScroll;
constexpr std::uint32_t checkBoxStyle = win::wsTabStop | win::bsAutoCheckBox;
constexpr std::uint32_t periodListStyle = win::wsVScroll | win::wsTabStop | win::cbsDropDownList;
constexpr std::uint32_t reportTextStyle =
    win::wsBorder | win::wsVScroll | win::wsTabStop | win::esMultiLine | win::esAutoVScroll | win::esReadOnly;

}  // namespace

void windowSet::element(windowHandle parent, int id, std::string_view className, std::string_view initialText, int x, int y,
                     int width, int height, std::uint32_t style) {
    windowSpec shape;
    shape.ClassName = wide(className);
    shape.Title = wide(initialText);
    // Visibility is ShowWindow's job below, not part of the style.
    shape.Style = style | win::wsChild;
    shape.X = px(x);
    shape.Y = px(y);
    shape.Width = px(width);
    shape.Height = px(height);
    shape.Parent = parent;
    // A child's id goes where a menu handle would, so its notifications carry it.
    shape.MenuOrId = static_cast<std::uintptr_t>(id);
    shape.Instance = instance_;
    const windowHandle created = os_.createWindow(shape);
    controls_[id] = control{created, std::string(initialText)};
    os_.sendMessage(created, win::wmSetFont, font_.get().word(), 1);
    os_.showWindow(created, win::swShow);
}

void windowSet::text(int id, std::string_view newText) {
    const auto found = controls_.find(id);
    if (found == controls_.end() || found->second.Last == newText) {
        return;
    }
    os_.setWindowText(found->second.HWND, wide(newText));
    found->second.Last = std::string(newText);
}

void windowSet::setup() {
    const auto send = [this](int id, std::uint32_t message, wparam w, lparam l) {
        os_.sendMessage(controlHandle(id), message, w, l);
    };
    const auto sendText = [this](int id, std::uint32_t message, std::string_view t) {
        os_.sendTextMessage(controlHandle(id), message, 0, wide(t));
    };

    element(hwnd_, ids::title, "STATIC", productName, 20, 16, 460, 29, staticLeft);
    send(ids::title, win::wmSetFont, titleFont_.get().word(), 1);
    element(hwnd_, ids::status, "STATIC", "", 22, 54, 640, 24, staticLeft);
    element(hwnd_, ids::startGeneral, "BUTTON", "Start General", 20, 84, 126, 32, pushButton);
    element(hwnd_, ids::pause, "BUTTON", "Pause", 154, 84, 88, 32, pushButton);
    element(hwnd_, ids::stop, "BUTTON", "Stop", 250, 84, 80, 32, pushButton);
    // In the gap between the session buttons and Collapse, made right after Stop so that Tab
    // reaches it in its place in the row.
    element(hwnd_, ids::correct, "BUTTON", "Correct\u2026", 338, 84, 121, 32, pushButton);
    element(hwnd_, ids::collapse, "BUTTON", "Collapse", 467, 84, 95, 32, pushButton);
    element(hwnd_, ids::quit, "BUTTON", "Quit", 570, 84, 98, 32, pushButton);
    int left = 20;
    for (const viewButton& button : viewButtons) {
        element(hwnd_, button.id, "BUTTON", button.label, left, 132, 116, 31, pushButton);
        left += 124;
    }

    element(hwnd_, ids::taskList, "LISTBOX", "", 20, 174, 648, 214, taskListStyle);
    element(hwnd_, ids::taskName, "EDIT", "", 20, 397, 246, 30, nameFieldStyle);
    sendText(ids::taskName, win::emSetCueBanner, "Name for a recurring task");
    element(hwnd_, ids::weekly, "BUTTON", "Weekly", 275, 397, 75, 30, checkBoxStyle);
    // A check box drawn with visual styles takes its text colour from the theme, not from
    // WM_CTLCOLORSTATIC: "Weekly" would be dark on the dark background. Unthemed, it is drawn
    // in the colours the window procedure gives, like the static texts.
    os_.setWindowTheme(controlHandle(ids::weekly), u"", u"");
    element(hwnd_, ids::addTask, "BUTTON", "Add Task", 356, 397, 88, 30, pushButton);
    element(hwnd_, ids::deleteTask, "BUTTON", "Delete", 450, 397, 89, 30, pushButton);
    element(hwnd_, ids::startTask, "BUTTON", "Start Task", 545, 397, 123, 30, pushButton);
    taskControls_ = {ids::taskList, ids::taskName, ids::weekly, ids::addTask, ids::deleteTask, ids::startTask};

    element(hwnd_, ids::periodList, "COMBOBOX", "", 20, 174, 115, 140, periodListStyle);
    // Row i is period kind i: 0 day, 1 week, 2 month.
    for (const periodRow& row : periodRows) {
        sendText(ids::periodList, win::cbAddString, row.label);
    }
    send(ids::periodList, win::cbSetCurSel, 0, 0);
    element(hwnd_, ids::previous, "BUTTON", "Previous", 143, 174, 82, 28, pushButton);
    element(hwnd_, ids::next, "BUTTON", "Next", 232, 174, 63, 28, pushButton);
    element(hwnd_, ids::refresh, "BUTTON", "Refresh", 302, 174, 80, 28, pushButton);
    element(hwnd_, ids::exportCsv, "BUTTON", "Export CSV", 550, 174, 118, 28, pushButton);
    element(hwnd_, ids::reportText, "EDIT", "", 20, 211, 648, 216, reportTextStyle);
    reportControls_ = {ids::periodList, ids::previous, ids::next, ids::refresh, ids::exportCsv, ids::reportText};

    element(hwnd_, ids::makerPage, "BUTTON", "Need better marketing? Ask Mirt", 20, 438, 229, 31, pushButton);
    element(hwnd_, ids::footer, "STATIC", "", 260, 443, 408, 25, staticLeft);
}

}  // namespace lumbrel
