// The one window procedure of both top-level windows. Apart from the colours of static texts it
// decides nothing: each message goes to an operation. A message that needs the time reads the
// clock once and hands that instant to everything it does, so a tick cannot sample on one side
// of midnight or of the save interval and render or save on the other.

#include "shell/command.h"
#include "shell/ids.h"
#include "shell/win32_values.h"
#include "shell/tracker.h"

namespace lumbrel {

namespace {

std::uint32_t lowWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>(v & 0xFFFF);
}

std::uint32_t highWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>((v >> 16) & 0xFFFF);
}

// The button that Enter presses in `dialog`: the focused push button, or Add Task while the name
// field has the focus; 0 for none. Neither window is a dialog with a default button, so the
// navigation asks here.
int enterButton(desktop& os, const windowSet& windows, windowHandle dialog) {
    const windowHandle focus = os.focusWindow();
    if (!focus) {
        return 0;
    }
    for (const auto& [id, c] : windows.controls()) {
        if (c.HWND != focus) {
            continue;
        }
        if (os.rootWindow(focus) != dialog) {
            return 0;
        }
        if (id == ids::taskName) {
            return ids::addTask;
        }
        // Enter on a task starts it, as a double-click does.
        if (id == ids::taskList) {
            return ids::startTask;
        }
        const command* pressed = commandOf(id);
        return pressed != nullptr && pressed->pushButton ? id : 0;
    }
    return 0;
}

}  // namespace

lresult tracker::windowProc(windowHandle target, std::uint32_t message, wparam w, lparam l) {
    if (halted_) {
        // Nothing runs again while the program ends; a close still destroys nothing.
        return message == win::wmClose ? 0 : os_.defWindowProc(target, message, w, l);
    }
    const windowHandle main = windows_.hwnd();
    const windowHandle mini = windows_.mini();
    switch (message) {
    case win::wmDestroy:
        if (target == main) {
            os_.postQuitMessage(0);
        } else if (target == mini) {
            // Whatever destroyed it, the next showMini makes a new one rather than using a dead handle.
            windows_.forgetMini();
        } else if (target == correction_.hwnd()) {
            correction_.forget();
        } else if (target == prompt_.hwnd()) {
            prompt_.forget();
        }
        return 0;
    case win::wmClose: {
        // Closing never destroys a window: the main window collapses, the mini timer opens it.
        const instant now = eventNow();
        if (target == correction_.hwnd()) {
            command(ids::correctCancel, now);
        } else if (target == prompt_.hwnd()) {
            command(ids::promptKeep, now);
        } else if (mini && target == mini) {
            open(now);
        } else if (!collapse(now) && !tray_.added()) {
            quit();
        }
        return 0;
    }
    case win::wmSize:
        // Minimised, the client area is 0 by 0: the controls keep their places for the restore.
        if (target == main && w != win::sizeMinimized) {
            const auto packed = static_cast<std::uintptr_t>(l);
            windows_.layoutMain(static_cast<int>(lowWord(packed)), static_cast<int>(highWord(packed)));
        }
        return 0;
    case win::wmGetMinMaxInfo:
        // Only the main window can be sized by the user. The message also comes while a window is
        // being created, before its handle is known: the mini timer must not be held to this size.
        if (target == main) {
            auto* limits = reinterpret_cast<minMaxInfo*>(l);
            limits->MinTrackSize = windows_.smallestMain();
            return 0;
        }
        break;
    case win::wmQueryEndSession:
        tracking_.checkpoint(eventNow());
        return 1;
    case win::wmEndSession:
        if (w != 0) {
            tracking_.checkpoint(eventNow());
        }
        return 0;
    case win::wmCommand: {
        const auto id = static_cast<int>(lowWord(w));
        const std::uint32_t code = highWord(w);
        // IDOK and IDCANCEL come from the dialog manager (Enter with no button to press, Escape).
        // In the Correct window they apply and cancel, in the prompt both keep the time as it is;
        // elsewhere they are no commands of the program.
        if (id == win::idOk || id == win::idCancel) {
            if (target && target == correction_.hwnd()) {
                command(id == win::idOk ? ids::correctApply : ids::correctCancel, eventNow());
            } else if (target && target == prompt_.hwnd()) {
                command(ids::promptKeep, eventNow());
            }
            return 0;
        }
        // The summary line follows the fields as they are typed and chosen.
        if ((code == win::enChange && (id == ids::correctFrom || id == ids::correctTo)) ||
            (code == win::cbnSelChange && id == ids::correctAsList)) {
            describeCorrection(eventNow());
            return 0;
        }
        if (code == 0 || (id == ids::periodList && code == win::cbnSelChange)) {
            command(id, eventNow());
        } else if (id == ids::taskList && code == win::lbnDblClk) {
            // A double-click on a task starts it: the click before it selected the row.
            command(ids::startTask, eventNow());
        }
        return 0;
    }
    case win::wmTimer: {
        const instant now = eventNow();
        const std::uint64_t mark = events_;
        notices_.askAgain();
        sampleAndOffer(now);
        tracking_.persist(now, false);
        renderTimer(stillNow(now, mark));
        return 0;
    }
    case win::wmCtlColorStatic:
        os_.setTextColor(dcHandle{w}, win::staticTextColour);
        os_.setBkColor(dcHandle{w}, win::backgroundColour);
        return static_cast<lresult>(windows_.brush().word());
    case win::wmPowerBroadcast:
        if (w == win::pbtApmSuspend) {
            tracking_.markAway(awayReason::suspended, eventNow());
        } else if (w == win::pbtApmResumeSuspend || w == win::pbtApmResumeAutomatic) {
            const std::size_t closedBefore = tracking_.ledger().History.size();
            tracking_.comeBack(awayReason::suspended, eventNow());
            offerReturn(closedBefore);
        }
        return 1;
    case win::wmWtsSessionChange:
        if (w == win::wtsSessionLock) {
            tracking_.markAway(awayReason::locked, eventNow());
        } else if (w == win::wtsSessionUnlock) {
            const std::size_t closedBefore = tracking_.ledger().History.size();
            tracking_.comeBack(awayReason::locked, eventNow());
            offerReturn(closedBefore);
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
            open(eventNow());
            break;
        default:
            break;
        }
        return 0;
    case messages::showRequest:
        open(eventNow());
        return 0;
    case win::wmGetDpiScaledSize: {
        // The size is the one the window is made with at that DPI, rather than the old size
        // scaled, which would round the frame and caption differently; Windows then suggests a
        // rectangle of that size with WM_DPICHANGED. lParam is a SIZE, in and out.
        extent* size = reinterpret_cast<extent*>(l);
        return windows_.sizeAt(target, static_cast<int>(lowWord(w)), *size) ? 1 : 0;
    }
    case win::wmDpiChanged:
        // The low word of wParam is the new DPI (the high word, the same for the other axis);
        // lParam is the rectangle Windows suggests.
        windows_.changeDpi(target, static_cast<int>(lowWord(w)), *reinterpret_cast<const rect*>(l));
        return 0;
    case win::dmGetDefId:
        if (const int id = enterButton(os_, windows_, target)) {
            return static_cast<lresult>((win::dcHasDefId << 16) | static_cast<std::uint32_t>(id));
        }
        return 0;
    default:
        break;
    }
    // The taskbar's re-creation concerns the icon, which belongs to the main window.
    if (tray_.isTaskbarCreated(message) && target == main) {
        installTray();
        return 0;
    }
    return os_.defWindowProc(target, message, w, l);
}

}  // namespace lumbrel
