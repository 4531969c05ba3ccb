#pragma once
// The Correct window: a range of time in local time, what it should count as, and a line that
// says what that changes. It is not modal: tracking, the tray menu and the other windows go on
// while it is open. It is made once and hidden when closed, like the mini timer.

#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/result.h"
#include "ledger/correction_log.h"
#include "ledger/ledger.h"
#include "ledger/time/instant.h"
#include "shell/desktop.h"
#include "shell/part_access.h"
#include "shell/window_set.h"

namespace lumbrel {

// What the fields ask for, read and checked.
struct correctionRequest {
    instant from;
    instant to;
    correctionTarget target;
};

class correctionDialog {
public:
    correctionDialog(desktop& os, windowSet& windows) : os_(os), windows_(windows) {}

    // Makes the window the first time; fills in the hour before `now` and the choices `l` has,
    // and shows it in front. False when the window could not be made.
    bool open(const ledger& l, const instant& now);
    void hide();
    bool isOpen() const;
    windowHandle hwnd() const { return hwnd_; }
    // The window is gone (WM_DESTROY); the next `open` makes a new one.
    void forget() {
        windows_.forgetFixed(hwnd_);
        hwnd_ = windowHandle{};
    }

    // The range and the choice as typed; an error that says which field is wrong.
    result<correctionRequest> read();
    // The summary line: what applying would change, or what is wrong with the fields.
    void describe(const ledger& l, const instant& now);
    void say(std::string_view line);
    void allowUndo(bool allowed);

private:
    bool create();

    desktop& os_;
    windowSet& windows_;
    windowHandle hwnd_;
    std::vector<correctionChoice> choices_;  // the rows of the Count as list

    friend struct testing::partAccess;
};

}  // namespace lumbrel
