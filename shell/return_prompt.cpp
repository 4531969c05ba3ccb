// The prompt after an absence: where it shows and what it says.

#include "shell/return_prompt.h"

#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/main_layout.h"
#include "shell/names.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr fixedFrame frame{420, 84, win::promptWindowStyle, win::promptWindowExStyle};
// Used unscaled when the work area cannot be read.
constexpr int fallbackPosition = 80;

// A task named "R&D" would otherwise show "RD" with the D underlined.
std::string withoutMnemonics(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&') {
            out += '&';
        }
    }
    return out;
}

}  // namespace

bool returnPrompt::create() {
    // It opens at the primary monitor's work area, made for the system DPI, which was that
    // monitor's when the user signed in.
    const int dpi = windows_.systemDpi();
    rect area;
    const bool areaKnown = os_.workArea(area);
    // Above the bottom right corner of the work area, clear of the taskbar and the mini timer.
    const auto corner = [&](int at, extent size) {
        return areaKnown ? point{area.Right - size.Width - scaled(16, at), area.Bottom - size.Height - scaled(16, at)}
                         : point{fallbackPosition, fallbackPosition};
    };
    const point made = corner(dpi, windows_.outerSize(frame, dpi));
    windowSpec shape;
    shape.ClassName = wide(windowClassName);
    shape.Title = u"Welcome back";
    shape.X = made.X;
    shape.Y = made.Y;
    hwnd_ = windows_.createFixed(shape, frame, dpi);
    if (!hwnd_) {
        return false;
    }
    windows_.element(hwnd_, ids::promptText, "STATIC", "", 12, 10, 396, 24, win::ssLeft);
    windows_.element(hwnd_, ids::promptKeep, "BUTTON", "&Keep", 12, 42, 80, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::promptCount, "BUTTON", "&Count as", 100, 42, 220, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::promptRemove, "BUTTON", "&Remove", 328, 42, 80, 30, win::wsTabStop);
    // The monitor's scale may have changed since: then it takes the corner and size it opens
    // with at the DPI it is drawn at.
    windows_.matchMonitorDpi(hwnd_, corner);
    return true;
}

bool returnPrompt::show(const absence& gone, const correctionTarget& countAs, std::string_view countLabel,
                        const instant& session) {
    if (!hwnd_ && !create()) {
        return false;
    }
    gone_ = gone;
    countAs_ = countAs;
    session_ = session;
    windows_.text(ids::promptText, absenceText(gone));
    windows_.text(ids::promptCount, "&Count as " + withoutMnemonics(countLabel));
    // Never activated: the user came back to something else and keeps typing into it.
    os_.showWindow(hwnd_, win::swShowNoActivate);
    open_ = true;
    return true;
}

void returnPrompt::close() {
    if (open_ && hwnd_) {
        os_.showWindow(hwnd_, win::swHide);
    }
    open_ = false;
}

}  // namespace lumbrel
