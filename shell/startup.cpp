// The program: start-up with its single-instance rule, the message loop, and the clean-up after it.

#include <algorithm>
#include <exception>
#include <optional>

#include "ledger/sha256.h"
#include "ledger/store.h"
#include "ledger/unicode.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/owned_handle.h"
#include "shell/single_instance.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

constexpr std::uintptr_t iconResource = 1;
constexpr std::uintptr_t tickTimer = 1;
constexpr std::uint32_t tickMilliseconds = 1000;
constexpr std::uint32_t minimumDpi = 96;

// Unregisters the session notices when the loop has ended, if they were registered.
class sessionNoticeRegistration {
public:
    sessionNoticeRegistration(desktop& os, handle w) : os_(os), window_(w) {
        registered_ = os.registerSessionNotification(w) == sessionNotifications::registered;
    }
    sessionNoticeRegistration(const sessionNoticeRegistration&) = delete;
    sessionNoticeRegistration& operator=(const sessionNoticeRegistration&) = delete;
    ~sessionNoticeRegistration() {
        if (registered_) {
            os_.unregisterSessionNotification(window_);
        }
    }

private:
    desktop& os_;
    handle window_;
    bool registered_ = false;
};

void runMessageLoop(window& w) {
    winMessage message;
    while (w.os.getMessage(message) > 0) {
        // Tab, Shift+Tab, the arrow keys and Enter act within the window the message is for:
        // the top-level window of the control with the focus, the main window or the mini timer.
        const handle dialog = message.Window != 0 ? w.os.rootWindow(message.Window) : 0;
        if (dialog != 0 && (dialog == w.hwnd || dialog == w.mini) && w.os.isDialogMessage(dialog, message)) {
            continue;
        }
        w.os.translateAndDispatch(message);
    }
}

// Everything between the single-instance check and the message loop. False when start-up ended
// with a message box.
bool createWindows(window& w) {
    desktop& os = w.os;
    os.setProcessDpiAware();
    w.dpi = static_cast<int>(std::max(os.dpiForSystem(), minimumDpi));
    w.instance = os.moduleHandle();
    w.icon = os.loadIcon(w.instance, iconResource);
    if (w.icon == 0) {
        w.icon = os.loadIcon(0, win::idiApplication);
    }
    const handle cursor = os.loadCursor(0, win::idcArrow);
    w.brush = os.createSolidBrush(win::backgroundColour);
    w.font = w.makeFont(15, win::fwNormal);
    w.titleFont = w.makeFont(23, win::fwBold);
    w.taskbarCreatedMsg = w.registerMessage("TaskbarCreated");
    w.controls.clear();

    windowClass wc;
    wc.Style = win::csVRedraw | win::csHRedraw;
    wc.Instance = w.instance;
    wc.Icon = w.icon;
    wc.Cursor = cursor;
    wc.Background = w.brush;
    wc.Name = wide(windowClassName);
    wc.SmallIcon = w.icon;
    wc.Handler = &w;
    if (!os.registerClass(wc)) {
        w.alert(0, "Could not register the Lumbrel window.", win::mbIconError);
        return false;
    }

    // The client area is 690 by 478 units; the window's outer size adds the frame and caption.
    rect outer{0, 0, w.px(690), w.px(478)};
    os.adjustWindowRectEx(outer, win::mainWindowStyle, 0);
    windowSpec shape;
    shape.ClassName = wide(windowClassName);
    shape.Title = wide(productName);
    shape.Style = win::mainWindowStyle;
    shape.X = win::cwUseDefault;
    shape.Y = win::cwUseDefault;
    shape.Width = outer.Right - outer.Left;
    shape.Height = outer.Bottom - outer.Top;
    shape.Instance = w.instance;
    w.hwnd = os.createWindow(shape);
    if (w.hwnd == 0) {
        w.alert(0, "Could not open the Lumbrel window.", win::mbIconError);
        return false;
    }
    w.setup();
    return true;
}

// The windows, the message loop, and the clean-up after it.
int showWindowsAndRun(window& w) {
    if (!createWindows(w)) {
        return 0;
    }
    const sessionNoticeRegistration sessionNotices(w.os, w.hwnd);
    w.installTray();
    w.renderView();
    w.os.showWindow(w.hwnd, win::swShow);
    w.showMini();
    w.renderTimer();
    w.os.setTimer(w.hwnd, tickTimer, tickMilliseconds);
    runMessageLoop(w);
    return 0;
}

}  // namespace

std::string mutexName(std::string_view historyPath) {
    return "Global\\Mirt.Lumbrel." + sha256Hex(toLowerSimple(historyPath));
}

int runTracker(desktop& os, clockSource& clock, fileOps& files, settings s) {
    window w(os, clock, files, std::move(s));
    const std::string localAppData = os.environmentVariable("LOCALAPPDATA");
    const std::string appData = localAppData.empty() ? os.environmentVariable("AppData") : std::string();
    const std::optional<std::string> path = historyPath(localAppData, appData);
    if (!path) {
        w.alert(0, "Could not locate a folder for your tracking history.", win::mbIconError);
        return 0;
    }
    w.historyPath = *path;

    std::uint32_t lastError = 0;
    const handle created = os.createMutex(wide(mutexName(w.historyPath)), lastError);
    if (created == 0) {
        w.alert(0, "Windows could not reserve the tracking history for this app.", win::mbIconError);
        return 0;
    }
    // Declared first, so it is closed last on every way out: a second instance must not see the
    // mutex vanish while this one still works on the file.
    const ownedHandle mutex(created, {&os, &desktop::closeHandle});
    if (lastError == win::errorAlreadyExists) {
        if (const handle other = os.findWindow(wide(windowClassName))) {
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

    result<ledger> loaded = load(w.historyPath, files, &w.savedIdentity);
    if (!loaded) {
        w.alert(0,
                "Could not open your tracking history. The file was preserved.\n\n" + w.historyPath + "\n\n" +
                    loaded.err().text,
                win::mbIconError);
        return 0;
    }
    w.ledger = std::move(loaded.value());

    // The one outer handler: from here on the ledger in memory is the history, so what it holds
    // is saved before the program ends; the mutex is still held while that happens.
    try {
        return showWindowsAndRun(w);
    } catch (const std::exception& fault) {
        return w.endAfterFault(fault.what());
    } catch (...) {
        return w.endAfterFault("unknown error");
    }
}

}  // namespace lumbrel
