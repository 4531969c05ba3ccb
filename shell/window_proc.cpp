// The one window procedure of both top-level windows. Apart from the suspend and lock flags and
// the colours of static texts it decides nothing: each message goes to an operation.

#include "shell/ids.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

std::uint32_t lowWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>(v & 0xFFFF);
}

std::uint32_t highWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>((v >> 16) & 0xFFFF);
}

bool inMiniTimer(int id) {
    return id >= ids::miniSession && id <= ids::miniOpen;
}

bool isPushButton(int id) {
    return (id >= ids::miniStart && id <= ids::miniOpen) || (id >= ids::startGeneral && id <= ids::quit);
}

// The button that Enter presses in `dialog`: the focused push button, or Add Task while the name
// field has the focus; 0 for none. Neither window is a dialog with a default button, so the
// navigation asks here.
int enterButton(const window& w, handle dialog) {
    const handle focus = w.os.focusWindow();
    if (focus == 0) {
        return 0;
    }
    for (const auto& [id, c] : w.controls) {
        if (c.HWND != focus) {
            continue;
        }
        if (inMiniTimer(id) != (dialog == w.mini)) {
            return 0;
        }
        if (id == ids::taskName) {
            return ids::addTask;
        }
        return isPushButton(id) ? id : 0;
    }
    return 0;
}

}  // namespace

lresult window::windowProc(handle target, std::uint32_t message, wparam w, lparam l) {
    if (halted) {
        // Nothing runs again while the program ends; a close still destroys nothing.
        return message == win::wmClose ? 0 : os.defWindowProc(target, message, w, l);
    }
    switch (message) {
    case win::wmDestroy:
        if (target == hwnd) {
            os.postQuitMessage(0);
        } else if (target == mini) {
            // Whatever destroyed it, the next showMini makes a new one rather than using a dead handle.
            mini = 0;
        }
        return 0;
    case win::wmClose:
        // Closing never destroys a window: the main window collapses, the mini timer opens it.
        if (mini != 0 && target == mini) {
            open();
        } else if (!collapse() && !trayAdded) {
            quit();
        }
        return 0;
    case win::wmQueryEndSession:
        checkpoint();
        return 1;
    case win::wmEndSession:
        if (w != 0) {
            checkpoint();
        }
        return 0;
    case win::wmCommand: {
        const auto id = static_cast<int>(lowWord(w));
        const std::uint32_t code = highWord(w);
        if (code == 0 || (id == ids::periodList && code == win::cbnSelChange)) {
            command(id);
        }
        return 0;
    }
    case win::wmTimer:
        sample(clock.now());
        persist(false);
        renderTimer();
        return 0;
    case win::wmCtlColorStatic:
        os.setTextColor(static_cast<handle>(w), win::staticTextColour);
        os.setBkColor(static_cast<handle>(w), win::backgroundColour);
        return static_cast<lresult>(brush);
    case win::wmPowerBroadcast:
        // Away is marked while sampling is still allowed, and raises the flag itself; the flag is
        // cleared before the sample that follows, or that sample would be skipped.
        if (w == win::pbtApmSuspend) {
            markAway(suspended);
        } else if (w == win::pbtApmResumeSuspend || w == win::pbtApmResumeAutomatic) {
            suspended = false;
            sample(clock.now());
        }
        return 1;
    case win::wmWtsSessionChange:
        if (w == win::wtsSessionLock) {
            markAway(locked);
        } else if (w == win::wtsSessionUnlock) {
            locked = false;
            sample(clock.now());
        }
        return 0;
    case messages::trayCallback:
        switch (lowWord(static_cast<std::uintptr_t>(l))) {
        case win::wmContextMenu:
        case win::wmRButtonUp:
            trayMenu();
            break;
        case win::wmLButtonUp:
        case win::wmLButtonDblClk:
            open();
            break;
        default:
            break;
        }
        return 0;
    case messages::showRequest:
        open();
        return 0;
    case win::dmGetDefId:
        if (const int id = enterButton(*this, target)) {
            return static_cast<lresult>((win::dcHasDefId << 16) | static_cast<std::uint32_t>(id));
        }
        return 0;
    default:
        break;
    }
    // The taskbar's re-creation concerns the icon, which belongs to the main window.
    if (taskbarCreatedMsg != 0 && message == taskbarCreatedMsg && target == hwnd) {
        installTray();
        return 0;
    }
    return os.defWindowProc(target, message, w, l);
}

}  // namespace lumbrel
