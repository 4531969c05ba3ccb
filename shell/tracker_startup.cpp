// The program: start-up with its single-instance rule, the message loop, and the clean-up after it.

#include <exception>
#include <optional>

#include "ledger/history/store.h"
#include "ledger/text/unicode.h"
#include "shell/conflicted_copies.h"
#include "shell/damaged_history.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/owned_handle.h"
#include "shell/single_instance.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/tracker.h"

namespace lumbrel {

namespace {

constexpr std::uintptr_t tickTimer = 1;
constexpr std::uint32_t tickMilliseconds = 1000;

// Asks for the system's notices once the main window exists, and gives them back when the loop
// has ended (also when a fault ends it), before the mutex is closed.
class noticesWhileRunning {
public:
    explicit noticesWhileRunning(tracker& t) : notices_(t.notices()) { notices_.ask(t.windows().hwnd()); }
    noticesWhileRunning(const noticesWhileRunning&) = delete;
    noticesWhileRunning& operator=(const noticesWhileRunning&) = delete;
    ~noticesWhileRunning() { notices_.release(); }

private:
    systemNotices& notices_;
};

void runMessageLoop(tracker& t) {
    desktop& os = t.os();
    winMessage message;
    while (os.getMessage(message) > 0) {
        // Tab, Shift+Tab, the arrow keys and Enter act within the window the message is for:
        // the top-level window of the control with the focus, the main window or the mini timer.
        const windowHandle dialog = message.Window ? os.rootWindow(message.Window) : windowHandle{};
        // Ctrl+Z anywhere in the Correct window undoes the newest correction, also in its fields,
        // whose own undo would take back only typing.
        if (message.Message == win::wmChar && message.WParam == win::ctrlZ && dialog &&
            dialog == t.correction().hwnd()) {
            t.windowProc(dialog, win::wmCommand, static_cast<wparam>(ids::correctUndo), 0);
            continue;
        }
        if (dialog && dialog == t.correction().hwnd()) {
            if (message.Message == win::wmKeyDown || message.Message == win::wmSysChar ||
                message.Message == win::wmLButtonDown) {
                t.correction().noteFocus(os.focusWindow());
            }
            // The list's own search would start again at every key.
            if (message.Message == win::wmChar && message.Window == t.correction().countAsList() &&
                t.correction().typeAhead(static_cast<char16_t>(message.WParam), message.Time)) {
                t.describeCorrection(t.clock().now());
                continue;
            }
        }
        if (t.navigatesByKeys(dialog) && os.isDialogMessage(dialog, message)) {
            continue;
        }
        os.translateAndDispatch(message);
    }
}

// The windows, the message loop, and the clean-up after it.
int showWindowsAndRun(tracker& t) {
    if (!t.createWindows()) {
        return 0;
    }
    const noticesWhileRunning notices(t);
    t.showWindows(t.clock().now());
    runMessageLoop(t);
    return 0;
}

}  // namespace

bool tracker::createWindows() {
    windows_.prepare();
    tray_.listenForTaskbar();
    if (!windows_.createMain(*this)) {
        return false;
    }
    tracking_.tellThrough(windows_.hwnd());
    // Run elevated, the tracker would otherwise never hear of a new taskbar from Explorer, nor of
    // a second start at the user's own level.
    os_.allowMessageFromLowerLevels(windows_.hwnd(), messages::showRequest);
    if (const std::uint32_t taskbarCreated = tray_.taskbarCreatedMessage()) {
        os_.allowMessageFromLowerLevels(windows_.hwnd(), taskbarCreated);
    }
    return true;
}

void tracker::showWindows(const instant& now) {
    installTray();
    renderView(now);
    os_.showWindow(windows_.hwnd(), win::swShow);
    windows_.showMini();
    renderTimer(now);
    os_.setTimer(windows_.hwnd(), tickTimer, tickMilliseconds);
}

std::string squattedByAnotherAccount(std::string_view name) {
    return "Another account on this computer holds the lock that keeps your tracking history to one copy of "
           "the tracker, so it cannot start, and nothing is being tracked. Restart Windows, or sign out the "
           "other account, and start it again.\n\n" +
           std::string(name);
}

std::string squattedByAnotherObject(std::string_view name) {
    return "Another program holds the name of the lock that keeps your tracking history to one copy of the "
           "tracker, so it cannot start, and nothing is being tracked. Restart Windows and start it again.\n\n" +
           std::string(name);
}

int runTracker(desktop& os, clockSource& clock, fileOps& files, settings s) {
    const std::string localAppData = os.environmentVariable("LOCALAPPDATA");
    const std::string appData = localAppData.empty() ? os.environmentVariable("AppData") : std::string();
    const std::optional<std::string> path = historyPath(localAppData, appData);
    if (!path) {
        alert(os, windowHandle{}, "Could not locate a folder for your tracking history.", win::mbIconError);
        return 0;
    }
    std::uint32_t lastError = 0;
    const std::string name = mutexName(*path);
    const kernelObjectHandle created = os.createMutex(wide(name), lastError);
    // The name is known to every account of the machine, so another one may have taken it first:
    // told, never taken for a second instance, which would end this one without a word and leave
    // a start at logon tracking nothing.
    if (!created) {
        alert(os, windowHandle{},
              lastError == win::errorAccessDenied    ? squattedByAnotherAccount(name)
              : lastError == win::errorInvalidHandle ? squattedByAnotherObject(name)
                                                     : "Windows could not reserve the tracking history for this app.",
              win::mbIconError);
        return 0;
    }
    // Declared first, so it is closed last on every way out: a second instance must not see the
    // mutex vanish while this one still works on the file.
    const ownedHandle<kernelObjectHandle> mutex(created, {&os, &desktop::closeHandle});
    if (lastError == win::errorAlreadyExists && !os.ownedByCurrentUser(created)) {
        alert(os, windowHandle{}, squattedByAnotherAccount(name), win::mbIconError);
        return 0;
    }
    if (lastError == win::errorAlreadyExists) {
        if (const windowHandle other = os.findWindow(wide(windowClassName))) {
            // The user started this instance, so it may take the foreground; the first one may
            // not, and its main window would stay behind whatever is in front. This instance
            // hands its right on before asking.
            if (const std::uint32_t firstInstance = os.windowProcessId(other)) {
                os.allowSetForegroundWindow(firstInstance);
            }
            os.postMessage(other, messages::showRequest, 0, 0);
        }
        return 0;
    }

    // Made after the mutex, so it is gone, its windows' brush and fonts given back, before the
    // mutex is closed.
    tracker t(os, clock, files, std::move(s));
    if (const status failed = t.tracking().load(*path); !failed.ok()) {
        switch (offerRescue(os, files, t.tracking(), clock.now())) {
            case damagedStart::notDamaged:
                alert(os, windowHandle{},
                      "Could not open your tracking history. The file was preserved.\n\n" + *path + "\n\n" + failed.error().text,
                      win::mbIconError);
                return 0;
            case damagedStart::declined:
                return 0;
            case damagedStart::started:
                break;
        }
    }
    // Only now: the lock keeps every other save to this history away, and the history just read
    // is whole, so nothing in a leftover is needed any more.
    removeLeftoverTemporaries(*path, clock.now(), files);
    offerConflictedCopies(os, files, t.tracking(), clock.now());

    // The one outer handler: from here on the ledger in memory is the history, so what it holds
    // is saved before the program ends; the mutex is still held while that happens.
    try {
        return showWindowsAndRun(t);
    } catch (const std::exception& fault) {
        return t.endAfterFault(fault.what());
    } catch (...) {
        return t.endAfterFault("unknown error");
    }
}

}  // namespace lumbrel
