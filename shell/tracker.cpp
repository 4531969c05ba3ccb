// The tracker's parts together: showing and hiding its windows, the tray menu, and quitting.

#include "shell/tracker.h"

#include "shell/win32_values.h"

namespace lumbrel {

tracker::tracker(desktop& d, clockSource& c, fileOps& files, settings s)
    : os_(d), clock_(c), files_(files), config_(std::move(s)), tracking_(d, c, files), windows_(d), tray_(d), notices_(d) {}

bool tracker::collapse(const instant& now) {
    if (!windows_.showMini()) {
        return false;
    }
    os_.showWindow(windows_.hwnd(), win::swHide);
    renderTimer(now);
    return true;
}

void tracker::open(const instant& now) {
    os_.showWindow(windows_.hwnd(), win::swRestore);
    windows_.showMini();
    os_.setForegroundWindow(windows_.hwnd());
    renderTimer(now);
    renderView(now);
}

void tracker::trayMenu() {
    // The menu's loop runs for as long as the user looks at it: the command's instant is taken
    // when it is chosen.
    tray_.menu(windows_.hwnd(), tracking_.ledger(), [this](int chosen) { command(chosen, eventNow()); });
}

void tracker::quit() {
    // A session begun inside the failure box of the save (the mini timer keeps working) is ended
    // and saved too: the program never ends with a span open in the file.
    if (!tracking_.finishAll()) {
        // Everything stays so that the user can retry; the session stays ended.
        renderTimer(clock_.now());
        return;
    }
    tray_.remove(windows_.hwnd());
    // Their WM_DESTROY forgets them.
    if (correction_.hwnd()) {
        os_.destroyWindow(correction_.hwnd());
    }
    if (prompt_.hwnd()) {
        os_.destroyWindow(prompt_.hwnd());
    }
    if (windows_.mini()) {
        os_.destroyWindow(windows_.mini());
    }
    // Its WM_DESTROY posts the quit message that ends the loop.
    os_.destroyWindow(windows_.hwnd());
}

}  // namespace lumbrel
