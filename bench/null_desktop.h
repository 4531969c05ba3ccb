/*
 * Stands in for the window system with canned replies: calls that create, register or destroy
 * something report success, and lookups give the same answer each time. The replies fit together
 * into one scene, in which an editor owned by another process is in front and the user's last
 * input was moments ago. The counter behind createWindow is the one thing that changes between
 * calls. What is set is not kept: text given to setWindowText does not come back from windowText,
 * and a window hidden through showWindow still counts as visible.
 */
#pragma once
// A desktop that answers every call at once and remembers nothing, so a benchmark measures the
// tracker's own work per message and not a simulation's bookkeeping.

#include "shell/desktop.h"

namespace lumbrel::bench {

class nullDesktop final : public desktop {
public:
    std::string environmentVariable(std::string_view) override { return {}; }
    handle moduleHandle() override { return 1; }
    std::uint32_t currentProcessId() override { return 4; }
    // An error of 0 beside a nonzero handle reads as a mutex that did not exist before; Win32
    // would set ERROR_ALREADY_EXISTS for a second instance.
    handle createMutex(const std::u16string&, std::uint32_t& lastError) override {
        lastError = 0;
        return 1;
    }
    bool closeHandle(handle) override { return true; }
    handle findWindow(const std::u16string&) override { return 0; }
    bool postMessage(handle, std::uint32_t, wparam, lparam) override { return true; }
    bool setProcessDpiAware() override { return true; }
    // 96 dpi is 100% scaling, so a size multiplied by dpi / 96 stays as it was.
    std::uint32_t dpiForSystem() override { return 96; }
    handle loadIcon(handle, std::uintptr_t) override { return 1; }
    handle loadCursor(handle, std::uintptr_t) override { return 1; }
    handle createSolidBrush(std::uint32_t) override { return 1; }
    handle createFont(const fontSpec&) override { return 1; }
    bool deleteObject(handle) override { return true; }
    bool unregisterClass(const std::u16string&, handle) override { return true; }
    // The lowest number of the range Win32 keeps for registered messages. Each name gets it, so
    // two names registered here cannot be told apart.
    std::uint32_t registerWindowMessage(const std::u16string&) override { return 0xC000; }
    bool registerClass(const windowClass&) override { return true; }
    // The rectangle is left as it came, as if the window had no frame.
    bool adjustWindowRectEx(rect&, std::uint32_t, std::uint32_t) override { return true; }
    bool workArea(rect& r) override {
        r = rect{0, 0, 1280, 1024};
        return true;
    }
    // The first window gets 101, the next 102, so windows differ from each other, from the shared
    // handle 1 and from the foreground window 99.
    handle createWindow(const windowSpec&) override { return ++lastHandle_; }
    lresult sendMessage(handle, std::uint32_t, wparam, lparam) override { return 0; }
    lresult sendTextMessage(handle, std::uint32_t, wparam, const std::u16string&) override { return 0; }
    bool setWindowText(handle, const std::u16string&) override { return true; }
    std::u16string windowText(handle, int) override { return {}; }
    bool showWindow(handle, int) override { return true; }
    bool enableWindow(handle, bool) override { return true; }
    bool isWindowVisible(handle) override { return true; }
    bool setForegroundWindow(handle) override { return true; }
    bool allowSetForegroundWindow(std::uint32_t) override { return true; }
    bool setWindowTheme(handle, const std::u16string&, const std::u16string&) override { return true; }
    handle rootWindow(handle window) override { return window; }
    handle focusWindow() override { return 0; }
    bool destroyWindow(handle) override { return true; }
    lresult defWindowProc(handle, std::uint32_t, wparam, lparam) override { return 0; }
    std::uint32_t setTextColor(handle, std::uint32_t) override { return 0; }
    std::uint32_t setBkColor(handle, std::uint32_t) override { return 0; }
    // A nonzero id comes back nonzero, which is how SetTimer reports success.
    std::uintptr_t setTimer(handle, std::uintptr_t id, std::uint32_t) override { return id; }
    void postQuitMessage(int) override {}
    // GetMessage returns 0 for WM_QUIT, so a loop that stops on 0 ends before it handles a
    // message.
    int getMessage(winMessage&) override { return 0; }
    bool isDialogMessage(handle, winMessage&) override { return false; }
    void translateAndDispatch(winMessage&) override {}
    sessionNotifications registerSessionNotification(handle) override { return sessionNotifications::registered; }
    bool unregisterSessionNotification(handle) override { return true; }
    int messageBox(handle, const std::u16string&, const std::u16string&, std::uint32_t) override { return 1; }
    // ShellExecute reports success by a value above 32.
    std::intptr_t shellExecuteOpen(const std::u16string&) override { return 42; }
    bool notifyIcon(std::uint32_t, const trayIcon&) override { return true; }
    handle createPopupMenu() override { return 1; }
    bool appendMenu(handle, std::uint32_t, std::uintptr_t, const std::u16string&) override { return true; }
    point cursorPos() override { return {}; }
    int trackPopupMenu(handle, std::uint32_t, std::int32_t, std::int32_t, handle) override { return 0; }
    bool destroyMenu(handle) override { return true; }
    bool lastInputTick(std::uint32_t& tick) override {
        tick = 1000;
        return true;
    }
    std::uint64_t tickCount64() override { return 1300; }  // input 300 ms ago
    handle foregroundWindow() override { return 99; }
    // Differs from the 4 of currentProcessId, so the window in front is not the caller's own.
    std::uint32_t windowProcessId(handle) override { return 1234; }
    processImage processImagePath(std::uint32_t) override {
        return {processImage::outcome::ok, u"C:\\Program Files\\Editor\\code.exe"};
    }

private:
    handle lastHandle_ = 100;
};

}  // namespace lumbrel::bench
