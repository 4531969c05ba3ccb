#pragma once
// The Correct window: a range of time in local time, what it should count as, and a line that
// says what that changes. It is not modal: tracking, the tray menu and the other windows go on
// while it is open. It is made once and hidden when closed, like the mini timer.

#include <cstdint>
#include <optional>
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

    // The range and the choice as typed (a time alone is on the local day of `now`); an error that
    // says which field is wrong and how.
    result<correctionRequest> read(const instant& now);
    // The summary line: what applying would change, or what is wrong with the fields.
    void describe(const ledger& l, const instant& now);
    void say(std::string_view line);
    void allowUndo(bool allowed);

    windowHandle countAsList() const;
    // A character typed in the Count as list at `time` (ms): it extends what was typed within the
    // last second, and the first row whose label begins with all of it is chosen, as list boxes
    // do; with none, the choice stays. True when the character was taken (a printable one).
    bool typeAhead(char16_t c, std::uint32_t time);
    // The control that had the keyboard when the user's latest key or click in the window came.
    void noteFocus(windowHandle focus) { noted_ = focus; }
    windowHandle notedFocus() const { return noted_; }
    // Gives the keyboard back to `focus` when it is still one of this window's enabled controls.
    void giveFocusBack(windowHandle focus);

private:
    bool create();

    desktop& os_;
    windowSet& windows_;
    windowHandle hwnd_;
    // What the Count as list's row is: the place of its choice, or none for the line between the
    // tasks and the kinds.
    std::optional<std::size_t> choiceOfRow(std::size_t row) const;
    // Chooses the row, passing over the line between tasks and kinds in the direction the
    // selection moved.
    void chooseRow(std::size_t row);

    std::vector<correctionChoice> choices_;  // the tasks, then the kinds
    std::size_t taskRows_ = 0;               // the line between follows them, when there are tasks
    std::size_t lastRow_ = 0;
    std::string typed_;                      // case-folded
    std::uint32_t typedAt_ = 0;
    windowHandle noted_;

    friend struct testing::partAccess;
};

}  // namespace lumbrel
