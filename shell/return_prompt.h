#pragma once
// The prompt after an absence: a small window, not modal, that says how long the user was away
// and offers to keep that time as recorded, count it as the session's task, or remove it. It
// shows without taking the focus, so whatever the user returned to keeps the keyboard.

#include <string>

#include "ledger/absence.h"
#include "ledger/correction.h"
#include "ledger/time/instant.h"
#include "shell/desktop.h"
#include "shell/part_access.h"
#include "shell/window_set.h"

namespace lumbrel {

class returnPrompt {
public:
    returnPrompt(desktop& os, windowSet& windows) : os_(os), windows_(windows) {}

    // Shows the prompt for `gone` in place of any shown before. `countAs` is the session's task
    // (or general tracking) and `countLabel` its name for the button. False when the window could
    // not be made.
    bool show(const absence& gone, const correctionTarget& countAs, std::string_view countLabel, const instant& session);
    void close();
    bool isOpen() const { return open_; }
    windowHandle hwnd() const { return hwnd_; }
    void forget() {
        windows_.forgetFixed(hwnd_);
        hwnd_ = windowHandle{};
        open_ = false;
    }

    const absence& range() const { return gone_; }
    const correctionTarget& countAs() const { return countAs_; }
    // The start of the session it was shown for.
    const instant& session() const { return session_; }

private:
    bool create();

    desktop& os_;
    windowSet& windows_;
    windowHandle hwnd_;
    bool open_ = false;
    absence gone_;
    correctionTarget countAs_;
    instant session_;

    friend struct testing::partAccess;
};

}  // namespace lumbrel
