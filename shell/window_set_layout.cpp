// The main window's controls: the one way controls are created and their texts changed, and the
// controls of the main window in their start-up places.

#include "shell/ids.h"
#include "shell/main_layout.h"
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
    const int dpi = dpiOf(parent);
    shape.X = scaled(x, dpi);
    shape.Y = scaled(y, dpi);
    shape.Width = scaled(width, dpi);
    shape.Height = scaled(height, dpi);
    shape.Parent = parent;
    // A child's id goes where a menu handle would, so its notifications carry it.
    shape.MenuOrId = static_cast<std::uintptr_t>(id);
    shape.Instance = instance_;
    const windowHandle created = os_.createWindow(shape);
    controls_[id] = control{created, std::string(initialText), parent, fontRole::regular, rect{x, y, x + width, y + height}};
    os_.sendMessage(created, win::wmSetFont, fontAt(dpi, fontRole::regular).word(), 1);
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
    const auto place = [this](int id, std::string_view className, std::string_view initialText, std::uint32_t style) {
        const unitBox& b = mainBox(id);
        element(hwnd_, id, className, initialText, b.x, b.y, b.width, b.height, style);
    };

    place(ids::title, "STATIC", productName, staticLeft);
    useFont(ids::title, fontRole::title);
    place(ids::status, "STATIC", "", staticLeft);
    place(ids::startGeneral, "BUTTON", "Start General", pushButton);
    place(ids::pause, "BUTTON", "Pause", pushButton);
    place(ids::stop, "BUTTON", "Stop", pushButton);
    // Made right after Stop, so that Tab reaches it in its place in the row.
    place(ids::correct, "BUTTON", "Correct\u2026", pushButton);
    place(ids::collapse, "BUTTON", "Collapse", pushButton);
    place(ids::quit, "BUTTON", "Quit", pushButton);
    for (const viewButton& button : viewButtons) {
        place(button.id, "BUTTON", button.label, pushButton);
    }

    place(ids::taskList, "LISTBOX", "", taskListStyle);
    place(ids::taskName, "EDIT", "", nameFieldStyle);
    sendText(ids::taskName, win::emSetCueBanner, "Name for a recurring task");
    place(ids::weekly, "BUTTON", "Weekly", checkBoxStyle);
    // A check box drawn with visual styles takes its text colour from the theme, not from
    // WM_CTLCOLORSTATIC: "Weekly" would be dark on the dark background. Unthemed, it is drawn
    // in the colours the window procedure gives, like the static texts.
    os_.setWindowTheme(controlHandle(ids::weekly), u"", u"");
    place(ids::addTask, "BUTTON", "Add Task", pushButton);
    place(ids::deleteTask, "BUTTON", "Delete", pushButton);
    place(ids::startTask, "BUTTON", "Start Task", pushButton);
    taskControls_ = {ids::taskList, ids::taskName, ids::weekly, ids::addTask, ids::deleteTask, ids::startTask};

    place(ids::periodList, "COMBOBOX", "", periodListStyle);
    // Row i is period kind i: 0 day, 1 week, 2 month.
    for (const periodRow& row : periodRows) {
        sendText(ids::periodList, win::cbAddString, row.label);
    }
    send(ids::periodList, win::cbSetCurSel, 0, 0);
    place(ids::previous, "BUTTON", "Previous", pushButton);
    place(ids::next, "BUTTON", "Next", pushButton);
    place(ids::refresh, "BUTTON", "Refresh", pushButton);
    // Made before Export CSV, so that Tab reaches it in its place in the row.
    place(ids::openPage, "BUTTON", "Open as page", pushButton);
    place(ids::exportCsv, "BUTTON", "Export CSV", pushButton);
    place(ids::reportText, "EDIT", "", reportTextStyle);
    // Monospaced, so that the bars and columns of every report line up.
    useFont(ids::reportText, fontRole::report);
    reportControls_ = {ids::periodList, ids::previous, ids::next,      ids::refresh,
                       ids::openPage,   ids::exportCsv, ids::reportText};

    place(ids::makerPage, "BUTTON", "Need better marketing? Ask Mirt", pushButton);
    place(ids::footer, "STATIC", "", staticLeft);
}

}  // namespace lumbrel

namespace lumbrel {

void windowSet::layoutMain(int clientWidth, int clientHeight) {
    for (const placement& p : mainLayout(clientWidth, clientHeight, dpi_)) {
        os_.moveWindow(controlHandle(p.id), p.box, true);
    }
}

point windowSet::smallestMain() const {
    rect outer{0, 0, px(startWidth), px(startHeight)};
    os_.adjustWindowRectEx(outer, win::mainWindowStyle, 0, static_cast<std::uint32_t>(dpi_));
    return point{outer.Right - outer.Left, outer.Bottom - outer.Top};
}

}  // namespace lumbrel
