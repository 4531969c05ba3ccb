// The tracker's parts together: showing and hiding its windows, the tray menu, and quitting.

#include "shell/tracker.h"

#include <algorithm>
#include <vector>

#include "shell/ids.h"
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
    // SW_RESTORE would bring a maximised window back at its normal size. Only a minimised one needs
    // it, and it then comes back as it was before it was minimised, maximised or not.
    const windowHandle main = windows_.hwnd();
    os_.showWindow(main, os_.placementShowCommand(main) == win::swShowMinimized ? win::swRestore : win::swShow);
    windows_.showMini();
    os_.setForegroundWindow(windows_.hwnd());
    renderTimer(now);
    renderView(now);
}

void tracker::trayMenu() {
    // The menu's loop runs for as long as the user looks at it: the command's instant is taken
    // when it is chosen.
    const std::vector<task> offered = mostUsedTasks(tracking_.ledger(), clock_.now(), ids::trayTaskCount);
    tray_.menu(windows_.hwnd(), tracking_.ledger(), offered, [&](int chosen) {
        const auto place = static_cast<std::size_t>(chosen - ids::trayTaskFirst);
        if (chosen < ids::trayTaskFirst || place >= offered.size()) {
            command(chosen, eventNow());
            return;
        }
        // Deleted while the menu was open, the task is not started.
        const auto& tasks = tracking_.ledger().Tasks;
        const auto still = std::find_if(tasks.begin(), tasks.end(), [&](const task& t) { return t.ID == offered[place].ID; });
        if (still == tasks.end()) {
            return;
        }
        const instant now = eventNow();
        const std::uint64_t mark = events_;
        changeTask(*still, now, mark);
        renderTimer(stillNow(now, mark));
    });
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
    // The session notices are given back while the main window still exists, as Windows asks.
    notices_.release();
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
