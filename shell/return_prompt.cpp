// The prompt after an absence: where it shows and what it says.

#include "shell/return_prompt.h"

#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr int clientWidth = 420;
constexpr int clientHeight = 84;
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
    rect outer{0, 0, windows_.px(clientWidth), windows_.px(clientHeight)};
    os_.adjustWindowRectEx(outer, win::promptWindowStyle, win::promptWindowExStyle, static_cast<std::uint32_t>(windows_.dpi()));
    const int width = outer.Right - outer.Left;
    const int height = outer.Bottom - outer.Top;
    rect area;
    int x = fallbackPosition;
    int y = fallbackPosition;
    // Above the bottom right corner of the work area, clear of the taskbar and the mini timer.
    if (os_.workArea(area)) {
        x = area.Right - width - windows_.px(16);
        y = area.Bottom - height - windows_.px(16);
    }
    windowSpec shape;
    shape.ExStyle = win::promptWindowExStyle;
    shape.ClassName = wide(windowClassName);
    shape.Title = u"Welcome back";
    shape.Style = win::promptWindowStyle;
    shape.X = x;
    shape.Y = y;
    shape.Width = width;
    shape.Height = height;
    shape.Instance = windows_.instance();
    hwnd_ = os_.createWindow(shape);
    if (!hwnd_) {
        return false;
    }
    windows_.element(hwnd_, ids::promptText, "STATIC", "", 12, 10, 396, 24, win::ssLeft);
    windows_.element(hwnd_, ids::promptKeep, "BUTTON", "&Keep", 12, 42, 80, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::promptCount, "BUTTON", "&Count as", 100, 42, 220, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::promptRemove, "BUTTON", "&Remove", 328, 42, 80, 30, win::wsTabStop);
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
