// The always-on-top mini timer: created once, never hidden by the tracker, and the place the
// main window collapses to.

#include "shell/ids.h"
#include "shell/names.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/window_set.h"

namespace lumbrel {

namespace {

// Used unscaled when the work area cannot be read.
constexpr int fallbackPosition = 80;

}  // namespace

bool windowSet::showMini() {
    if (!mini_) {
        rect area;
        int x = fallbackPosition;
        int y = fallbackPosition;
        if (os_.workArea(area)) {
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
        shape.Instance = instance_;
        mini_ = os_.createWindow(shape);
        if (!mini_) {
            return false;
        }
        element(mini_, ids::miniSession, "STATIC", "", 7, 6, 103, 20, win::ssCenter);
        element(mini_, ids::miniToday, "STATIC", "", 4, 27, 109, 19, win::ssCenter);
        element(mini_, ids::miniStart, "BUTTON", "Start", 9, 49, 97, 23, win::wsTabStop);
        element(mini_, ids::miniStop, "BUTTON", "Stop", 9, 75, 97, 23, win::wsTabStop);
        element(mini_, ids::miniOpen, "BUTTON", "Open", 9, 101, 97, 23, win::wsTabStop);
    }
    if (!user32Visible(os_, mini_)) {
        os_.showWindow(mini_, win::swShowNoActivate);
    }
    return true;
}

}  // namespace lumbrel
