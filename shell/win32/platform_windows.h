#pragma once
// The real desktop: every method of `desktop` is the Win32 procedure it names, called on the
// thread that owns the windows. Text crosses as UTF-16 exactly as the API takes it.

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <vector>

#include "shell/desktop.h"
#include "shell/win32/handles_windows.h"

namespace lumbrel {

// std::u16string's units go to the API as LPCWSTR unchanged.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t must be a UTF-16 unit");
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the full NOTIFYICONDATAW of 64-bit Windows");
static_assert(sizeof(WNDCLASSEXW) == 80, "WNDCLASSEXW of 64-bit Windows");
// WM_DPICHANGED and WM_GETDPISCALEDSIZE hand the window procedure a RECT and a SIZE by address.
static_assert(sizeof(rect) == sizeof(RECT) && offsetof(rect, Bottom) == offsetof(RECT, bottom), "rect is a RECT");
static_assert(sizeof(extent) == sizeof(SIZE) && offsetof(extent, Height) == offsetof(SIZE, cy), "extent is a SIZE");

inline LPCWSTR apiText(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// The full record for Shell_NotifyIconW: the fields of `icon`, every other field zero, and the
// tip cut to the units that fit before its terminating NUL.
NOTIFYICONDATAW notifyIconData(const trayIcon& icon);

class win32Desktop final : public desktop {
public:
    win32Desktop() = default;
    // Windows of the classes this desktop registered fall back to DefWindowProcW from then on.
    ~win32Desktop() override;
    win32Desktop(const win32Desktop&) = delete;
    win32Desktop& operator=(const win32Desktop&) = delete;

    std::string environmentVariable(std::string_view name) override;
    instanceHandle moduleHandle() override;
    std::uint32_t currentProcessId() override;

    kernelObjectHandle createMutex(const std::u16string& name, std::uint32_t& lastError) override;
    bool ownedByCurrentUser(kernelObjectHandle object) override;
    bool closeHandle(kernelObjectHandle h) override;
    windowHandle findWindow(const std::u16string& className) override;
    bool allowSetForegroundWindow(std::uint32_t processId) override;
    bool postMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) override;
    bool allowMessageFromLowerLevels(windowHandle window, std::uint32_t message) override;

    bool setProcessDpiAware() override;
    std::uint32_t dpiForSystem() override;
    std::uint32_t dpiForWindow(windowHandle window) override;
    iconHandle loadIcon(instanceHandle instance, std::uintptr_t resource) override;
    iconHandle loadSmallIcon(instanceHandle instance, std::uintptr_t resource) override;
    cursorHandle loadCursor(instanceHandle instance, std::uintptr_t resource) override;
    brushHandle createSolidBrush(std::uint32_t colorref) override;
    fontHandle createFont(const fontSpec& font) override;
    bool deleteObject(fontHandle font) override;
    bool deleteObject(brushHandle brush) override;
    std::uint32_t registerWindowMessage(const std::u16string& name) override;
    bool registerClass(const windowClass& wc) override;
    bool unregisterClass(const std::u16string& name, instanceHandle instance) override;
    bool adjustWindowRectEx(rect& r, std::uint32_t style, std::uint32_t exStyle, std::uint32_t dpi) override;
    bool workArea(rect& r) override;
    bool fontFamilyInstalled(const std::u16string& face) override;

    windowHandle createWindow(const windowSpec& shape) override;
    lresult sendMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) override;
    lresult sendTextMessage(windowHandle window, std::uint32_t message, wparam w, const std::u16string& text) override;
    bool setWindowText(windowHandle window, const std::u16string& text) override;
    std::u16string windowText(windowHandle window, int capacity) override;
    bool showWindow(windowHandle window, int command) override;
    int placementShowCommand(windowHandle window) override;
    bool windowRect(windowHandle window, rect& r) override;
    bool moveWindow(windowHandle window, const rect& box, bool repaint) override;
    bool enableWindow(windowHandle window, bool enable) override;
    bool isWindowVisible(windowHandle window) override;
    bool setForegroundWindow(windowHandle window) override;
    bool destroyWindow(windowHandle window) override;
    lresult defWindowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) override;
    std::uint32_t setTextColor(dcHandle dc, std::uint32_t colorref) override;
    bool setWindowTheme(windowHandle window, const std::u16string& subAppName, const std::u16string& subIdList) override;
    std::uint32_t setBkColor(dcHandle dc, std::uint32_t colorref) override;
    std::uintptr_t setTimer(windowHandle window, std::uintptr_t id, std::uint32_t milliseconds) override;
    void postQuitMessage(int code) override;

    int getMessage(winMessage& msg) override;
    bool isDialogMessage(windowHandle dialog, winMessage& msg) override;
    void translateAndDispatch(winMessage& msg) override;
    windowHandle rootWindow(windowHandle window) override;
    windowHandle focusWindow() override;
    void setFocus(windowHandle window) override;

    sessionNotifications registerSessionNotification(windowHandle window) override;
    bool unregisterSessionNotification(windowHandle window) override;
    powerNotifyHandle registerSuspendResumeNotification(windowHandle window) override;
    bool unregisterSuspendResumeNotification(powerNotifyHandle registration) override;

    int messageBox(windowHandle owner, const std::u16string& text, const std::u16string& caption,
                   std::uint32_t flags) override;
    std::intptr_t shellExecuteOpen(const std::u16string& target) override;
    bool notifyIcon(std::uint32_t command, const trayIcon& icon) override;
    menuHandle createPopupMenu() override;
    bool appendMenu(menuHandle menu, std::uint32_t flags, std::uintptr_t id, const std::u16string& text) override;
    point cursorPos() override;
    int trackPopupMenu(menuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y, windowHandle owner) override;
    bool destroyMenu(menuHandle menu) override;

    bool lastInputTick(std::uint32_t& tick) override;
    std::uint64_t tickCount64() override;
    windowHandle foregroundWindow() override;
    std::uint32_t windowProcessId(windowHandle window) override;
    processImage processImagePath(std::uint32_t pid) override;
    std::vector<windowHandle> childWindows(windowHandle parent) override;

private:
    // First, so it is entered before any other work of the desktop and left after all of it.
    comApartment com_;
    std::vector<ATOM> classes_;  // registered here; their windows' messages go to their `Handler`
    // wtsapi32.dll, loaded on first need and kept for the rest of the run; absent is allowed.
    libraryHandle wtsapi_;
    bool wtsapiTried_ = false;
    // uxtheme.dll likewise.
    libraryHandle uxtheme_;
    bool uxthemeTried_ = false;
};

}  // namespace lumbrel
