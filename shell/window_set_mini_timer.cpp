// The always-on-top mini timer: created once, never hidden by the tracker, and the place the
// main window collapses to.

#include <iterator>

#include "shell/ids.h"
#include "shell/main_layout.h"
#include "shell/names.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/window_set.h"

namespace lumbrel {

namespace {

// Used unscaled when the work area cannot be read.
constexpr int fallbackPosition = 80;

// The mini timer's controls in creation order, in 96-DPI units.
struct miniControl {
    int id;
    const char* className;
    const char* text;
    int x, y, width, height;
    std::uint32_t style;
};
constexpr miniControl miniControls[] = {
    {ids::miniSession, "STATIC", "", 7, 6, 103, 20, win::ssCenter},
    {ids::miniToday, "STATIC", "", 4, 27, 109, 19, win::ssCenter},
    {ids::miniStart, "BUTTON", "Start", 9, 49, 97, 23, win::wsTabStop},
    {ids::miniStop, "BUTTON", "Stop", 9, 75, 97, 23, win::wsTabStop},
    {ids::miniOpen, "BUTTON", "Open", 9, 101, 97, 23, win::wsTabStop},
    // The running task, or whether the session is paused. A task's name is the user's: its "&" is
    // shown as typed, and a long one ends in an ellipsis.
    {ids::miniTask, "STATIC", "", 4, 127, 109, 18, win::ssCenter | win::ssNoPrefix | win::ssEndEllipsis},
};

}  // namespace

extent windowSet::miniSize(int dpi) {
    return extent{scaled(126, dpi), scaled(176, dpi)};
}

point windowSet::miniPlace(int dpi, const rect* area) {
    if (area == nullptr) {
        return point{fallbackPosition, fallbackPosition};
    }
    // Measured from the work area, so a taskbar at the top does not cover the timer.
    return point{area->Right - scaled(145, dpi), area->Top + scaled(48, dpi)};
}

bool windowSet::showMini() {
    if (!mini_) {
        // It opens on the primary monitor's work area, made for the system DPI, which was that
        // monitor's when the user signed in.
        miniDpi_ = systemDpi_;
        makeFontsAt(miniDpi_);
        rect area;
        const rect* const known = os_.workArea(area) ? &area : nullptr;
        const point corner = miniPlace(miniDpi_, known);
        const extent size = miniSize(miniDpi_);
        windowSpec shape;
        shape.ExStyle = win::miniWindowExStyle;
        shape.ClassName = wide(windowClassName);
        shape.Title = u"Lumbrel";
        shape.Style = win::miniWindowStyle;
        shape.X = corner.X;
        shape.Y = corner.Y;
        shape.Width = size.Width;
        shape.Height = size.Height;
        shape.Instance = instance_;
        mini_ = os_.createWindow(shape);
        if (!mini_) {
            return false;
        }
        for (const miniControl& c : miniControls) {
            element(mini_, c.id, c.className, c.text, c.x, c.y, c.width, c.height, c.style);
        }
        // The monitor's scale may have changed since: then the timer takes the place and size it
        // opens with at the DPI it is drawn at.
        matchMonitorDpi(mini_, [known](int dpi, extent) { return miniPlace(dpi, known); });
    }
    if (!user32Visible(os_, mini_)) {
        os_.showWindow(mini_, win::swShowNoActivate);
    }
    return true;
}

}  // namespace lumbrel
