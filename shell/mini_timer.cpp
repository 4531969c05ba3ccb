// The always-on-top mini timer: created once, never hidden by the tracker, and the place the
// main window collapses to.

#include "shell/ids.h"
#include "shell/names.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

// Used unscaled when the work area cannot be read.
constexpr int fallbackPosition = 80;

}  // namespace

bool window::showMini() {
    if (mini == 0) {
        rect area;
        int x = fallbackPosition;
        int y = fallbackPosition;
        if (os.workArea(area)) {
            // Measured from the work area, so a taskbar at the top does not cover the timer.
            x = area.Right - px(145);
            y = area.Top + px(48);
        }
        windowSpec shape;
        shape.ExStyle = win::miniWindowExStyle;
        shape.ClassName = wide(windowClassName);
        shape.Title = u"Lumbrel";
        shape.Style = win::miniWindowStyle;
        shape.X = x;
        shape.Y = y;
        shape.Width = px(126);
        shape.Height = px(176);
        shape.Instance = instance;
        mini = os.createWindow(shape);
        if (mini == 0) {
            return false;
        }
        element(mini, ids::miniSession, "STATIC", "", 7, 6, 103, 20, win::ssCenter);
        element(mini, ids::miniToday, "STATIC", "", 4, 27, 109, 19, win::ssCenter);
        element(mini, ids::miniStart, "BUTTON", "Start", 9, 49, 97, 23, win::wsTabStop);
        element(mini, ids::miniStop, "BUTTON", "Stop", 9, 75, 97, 23, win::wsTabStop);
        element(mini, ids::miniOpen, "BUTTON", "Open", 9, 101, 97, 23, win::wsTabStop);
    }
    if (!user32Visible(mini)) {
        os.showWindow(mini, win::swShowNoActivate);
    }
    return true;
}

bool window::collapse() {
    if (!showMini()) {
        return false;
    }
    os.showWindow(hwnd, win::swHide);
    renderTimer();
    return true;
}

void window::open() {
    os.showWindow(hwnd, win::swRestore);
    showMini();
    os.setForegroundWindow(hwnd);
    renderTimer();
    renderView();
}

}  // namespace lumbrel
