#pragma once
// The one seam between the application's behaviour and Win32. Every call the behaviour makes to
// the desktop goes through `desktop`: platform_windows.cpp forwards each method to the Win32
// procedure of the same name with the arguments given; tests use a fake desktop that simulates
// windows and controls. Methods take and give plain values: handles are machine words typed by
// their kind, text is UTF-16 exactly as the API sees it (converted by `wide`), records are laid out
// as the API's.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/time/instant.h"

namespace lumbrel {

class messageHandler;  // message_handler.h

// A handle of one kind, as the machine word the API gives; 0 is no handle. Each kind is a type of
// its own, so one kind passed where the API expects another (a font to destroyWindow, a menu as a
// window's owner) does not build. The word itself is reached only where a message carries it.
template <class Kind>
class handleOf {
public:
    constexpr handleOf() = default;
    constexpr explicit handleOf(std::uintptr_t word) : word_(word) {}
    constexpr std::uintptr_t word() const { return word_; }
    constexpr explicit operator bool() const { return word_ != 0; }
    friend constexpr auto operator<=>(const handleOf&, const handleOf&) = default;

private:
    std::uintptr_t word_ = 0;
};

using windowHandle = handleOf<struct windowKind>;              // HWND
using menuHandle = handleOf<struct menuKind>;                  // HMENU
using iconHandle = handleOf<struct iconKind>;                  // HICON
using cursorHandle = handleOf<struct cursorKind>;              // HCURSOR
using fontHandle = handleOf<struct fontKind>;                  // HFONT
using brushHandle = handleOf<struct brushKind>;                // HBRUSH
using kernelObjectHandle = handleOf<struct kernelObjectKind>;  // HANDLE of a kernel object
using instanceHandle = handleOf<struct instanceKind>;          // HINSTANCE, HMODULE
using dcHandle = handleOf<struct dcKind>;                      // HDC
using powerNotifyHandle = handleOf<struct powerNotifyKind>;    // HPOWERNOTIFY
using wparam = std::uintptr_t;
using lparam = std::intptr_t;
using lresult = std::intptr_t;

struct rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

struct point {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// Laid out as the API's SIZE.
struct extent {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// Laid out as the API's MSG.
struct winMessage {
    windowHandle Window;
    std::uint32_t Message = 0;
    wparam WParam = 0;
    lparam LParam = 0;
    std::uint32_t Time = 0;
    point Point;
    std::uint32_t Private = 0;
};

// The values handed to RegisterClassExW (the record's size and procedure are the platform's).
struct windowClass {
    std::uint32_t Style = 0;
    instanceHandle Instance;
    iconHandle Icon;
    cursorHandle Cursor;
    brushHandle Background;
    std::u16string Name;
    iconHandle SmallIcon;
    // Where the class's window procedure hands every message of its windows.
    messageHandler* Handler = nullptr;
};

// The values handed to Shell_NotifyIconW in a NOTIFYICONDATAW; fields left out are zero.
struct trayIcon {
    windowHandle Window;
    std::uint32_t ID = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Callback = 0;
    iconHandle Icon;
    std::u16string Tip;  // at most 127 units and the NUL
};

// The arguments of CreateWindowExW.
struct windowSpec {
    std::uint32_t ExStyle = 0;
    std::u16string ClassName;
    std::u16string Title;
    std::uint32_t Style = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    windowHandle Parent;
    std::uintptr_t MenuOrId = 0;  // a child control's id; the program gives no window a menu
    instanceHandle Instance;
};

// The arguments of CreateFontW that vary.
struct fontSpec {
    std::int32_t Height = 0;
    std::int32_t Weight = 0;
    std::uint32_t CharSet = 0;
    std::uint32_t Quality = 0;
    std::u16string Face;
    // FIXED_PITCH | FF_MODERN asks the font mapper for a monospaced face when `Face` is missing.
    std::uint32_t PitchAndFamily = 0;
};

// Laid out as the API's MINMAXINFO, which WM_GETMINMAXINFO's lParam points to.
struct minMaxInfo {
    point Reserved;
    point MaxSize;
    point MaxPosition;
    point MinTrackSize;
    point MaxTrackSize;
};

// The outcome of opening a process and reading its image path.
struct processImage {
    enum class outcome { cannotOpen, cannotQuery, ok };
    outcome result = outcome::cannotOpen;
    std::u16string path;  // the units QueryFullProcessImageNameW wrote, with ok
};

// Whether WTSRegisterSessionNotification could be found and what it answered.
enum class sessionNotifications { unavailable, refused, registered };

class desktop {
public:
    virtual ~desktop() = default;

    // Environment and process.
    virtual std::string environmentVariable(std::string_view name) = 0;  // UTF-8; empty when unset
    virtual instanceHandle moduleHandle() = 0;                                     // GetModuleHandleW(NULL)
    virtual std::uint32_t currentProcessId() = 0;

    // Single instance: CreateMutexW(owner-only, FALSE, name); `lastError` is GetLastError after
    // it. The mutex is made with the current user as its owner and a DACL that lets that user
    // alone open it, so another account meets ERROR_ACCESS_DENIED (5); a name held by another kind
    // of object gives ERROR_INVALID_HANDLE (6).
    virtual kernelObjectHandle createMutex(const std::u16string& name, std::uint32_t& lastError) = 0;
    // Whether the owner of the kernel object `object` is the current user (GetSecurityInfo's
    // owner against the process token's user); false when either cannot be read.
    virtual bool ownedByCurrentUser(kernelObjectHandle object) = 0;
    virtual bool closeHandle(kernelObjectHandle h) = 0;  // CloseHandle != 0
    virtual windowHandle findWindow(const std::u16string& className) = 0;
    // AllowSetForegroundWindow: lets that process take the foreground, which Windows otherwise
    // keeps for the process the user last worked in.
    virtual bool allowSetForegroundWindow(std::uint32_t processId) = 0;
    virtual bool postMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) = 0;
    // ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW): `message` reaches `window` also
    // from processes of a lower integrity level, which Windows otherwise drops on the way to an
    // elevated program (Explorer's TaskbarCreated, a second start's show request).
    virtual bool allowMessageFromLowerLevels(windowHandle window, std::uint32_t message) = 0;

    // Drawing resources and DPI.
    // Per-monitor awareness (v2) for the process: SetProcessDpiAwarenessContext where Windows has
    // it, else SetProcessDPIAware. False also when the manifest declared it already, which is the
    // usual case and leaves the manifest's awareness in force.
    virtual bool setProcessDpiAware() = 0;
    // The system DPI: the primary monitor's when the user signed in. Windows are made for it until
    // they learn their own.
    virtual std::uint32_t dpiForSystem() = 0;
    // GetDpiForWindow: the DPI of the monitor the window is on, which per-monitor awareness gives a
    // new top-level window without a WM_DPICHANGED; a control has its window's. Looked up in user32
    // at run time (Windows 10 1607 and later): without it, the system DPI. 0 for no window.
    virtual std::uint32_t dpiForWindow(windowHandle window) = 0;
    virtual iconHandle loadIcon(instanceHandle instance, std::uintptr_t resource) = 0;
    // LoadImageW(IMAGE_ICON) at the small-icon size (SM_CXSMICON), shared: never destroyed.
    virtual iconHandle loadSmallIcon(instanceHandle instance, std::uintptr_t resource) = 0;
    virtual cursorHandle loadCursor(instanceHandle instance, std::uintptr_t resource) = 0;
    virtual brushHandle createSolidBrush(std::uint32_t colorref) = 0;
    virtual fontHandle createFont(const fontSpec& font) = 0;
    // DeleteObject != 0: false for a handle that is no GDI object of this process, or one already
    // deleted.
    virtual bool deleteObject(fontHandle font) = 0;
    virtual bool deleteObject(brushHandle brush) = 0;
    virtual std::uint32_t registerWindowMessage(const std::u16string& name) = 0;
    virtual bool registerClass(const windowClass& wc) = 0;  // RegisterClassExW != 0
    // UnregisterClassW != 0: false while a window of the class exists. The class's background brush
    // is deleted with it; the program must not delete that brush itself.
    virtual bool unregisterClass(const std::u16string& name, instanceHandle instance) = 0;
    // AdjustWindowRectExForDpi != 0: the frame and caption as drawn at `dpi`; `r` is left as it was
    // when it fails.
    virtual bool adjustWindowRectEx(rect& r, std::uint32_t style, std::uint32_t exStyle, std::uint32_t dpi) = 0;
    virtual bool workArea(rect& r) = 0;  // SystemParametersInfoW(SPI_GETWORKAREA) != 0
    // Whether EnumFontFamiliesExW finds a family of that name for the default character set.
    virtual bool fontFamilyInstalled(const std::u16string& face) = 0;

    // Windows and controls.
    virtual windowHandle createWindow(const windowSpec& shape) = 0;
    virtual lresult sendMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) = 0;
    // SendMessageW whose lParam is NUL-terminated UTF-16 text (LB_ADDSTRING, CB_ADDSTRING,
    // EM_SETCUEBANNER).
    virtual lresult sendTextMessage(windowHandle window, std::uint32_t message, wparam w, const std::u16string& text) = 0;
    virtual bool setWindowText(windowHandle window, const std::u16string& text) = 0;
    // GetWindowTextW into a buffer of `capacity` units; the units before the NUL.
    virtual std::u16string windowText(windowHandle window, int capacity) = 0;
    // ShowWindow: whether the window was visible before. SW_SHOW keeps a maximised window
    // maximised; SW_RESTORE (and SW_SHOWNORMAL) bring it back to its normal size, and a minimised
    // one to the state it had before it was minimised.
    virtual bool showWindow(windowHandle window, int command) = 0;
    // GetWindowPlacement's showCmd, shown or hidden alike: SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or
    // SW_SHOWNORMAL; 0 when it fails (no such window).
    virtual int placementShowCommand(windowHandle window) = 0;
    // GetWindowRect != 0: the window's outer rectangle in screen coordinates, a control's too; `r`
    // is left as it was when it fails (no such window). A minimised window's lies far off screen.
    virtual bool windowRect(windowHandle window, rect& r) = 0;
    // MoveWindow != 0: a child's position is in its parent's client coordinates.
    virtual bool moveWindow(windowHandle window, const rect& box, bool repaint) = 0;
    virtual bool enableWindow(windowHandle window, bool enable) = 0;
    virtual bool isWindowVisible(windowHandle window) = 0;
    virtual bool setForegroundWindow(windowHandle window) = 0;
    virtual bool destroyWindow(windowHandle window) = 0;
    virtual lresult defWindowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) = 0;
    // The colour before, or CLR_INVALID (0xFFFFFFFF) when it cannot be set; likewise setBkColor.
    virtual std::uint32_t setTextColor(dcHandle dc, std::uint32_t colorref) = 0;
    // SetWindowTheme of uxtheme.dll; empty texts draw the control without visual styles. False
    // also when uxtheme.dll is missing.
    virtual bool setWindowTheme(windowHandle window, const std::u16string& subAppName, const std::u16string& subIdList) = 0;
    virtual std::uint32_t setBkColor(dcHandle dc, std::uint32_t colorref) = 0;
    virtual std::uintptr_t setTimer(windowHandle window, std::uintptr_t id, std::uint32_t milliseconds) = 0;  // 0 on failure
    virtual void postQuitMessage(int code) = 0;

    // Message loop. An exception that a window procedure let escape comes out of these three, after
    // the message has had its handling.
    virtual int getMessage(winMessage& msg) = 0;  // GetMessageW's result as a signed 32-bit number
    virtual bool isDialogMessage(windowHandle dialog, winMessage& msg) = 0;
    virtual void translateAndDispatch(winMessage& msg) = 0;
    // GetAncestor(GA_ROOT): the top-level window a window belongs to; 0 for no window.
    virtual windowHandle rootWindow(windowHandle window) = 0;
    // GetFocus: the window of this thread with the keyboard focus; 0 when none has it.
    virtual windowHandle focusWindow() = 0;
    // SetFocus: the keyboard goes to `window`, a window of this thread.
    virtual void setFocus(windowHandle window) = 0;

    // Session notifications (wtsapi32.dll is optional).
    virtual sessionNotifications registerSessionNotification(windowHandle window) = 0;
    virtual bool unregisterSessionNotification(windowHandle window) = 0;  // false also without wtsapi32.dll
    // RegisterSuspendResumeNotification(window, DEVICE_NOTIFY_WINDOW_HANDLE), looked up in user32 at
    // run time (Windows 8 and later): 0 when it is missing or refused. Without it a machine with
    // Modern Standby sends the window no suspend or resume notice.
    virtual powerNotifyHandle registerSuspendResumeNotification(windowHandle window) = 0;
    virtual bool unregisterSuspendResumeNotification(powerNotifyHandle registration) = 0;

    // Message boxes, the shell, the notification area and menus.
    virtual int messageBox(windowHandle owner, const std::u16string& text, const std::u16string& caption,
                           std::uint32_t flags) = 0;
    virtual std::intptr_t shellExecuteOpen(const std::u16string& target) = 0;  // ShellExecuteW's result
    virtual bool notifyIcon(std::uint32_t command, const trayIcon& icon) = 0;   // NIM_ADD, NIM_DELETE
    virtual menuHandle createPopupMenu() = 0;
    virtual bool appendMenu(menuHandle menu, std::uint32_t flags, std::uintptr_t id, const std::u16string& text) = 0;
    virtual point cursorPos() = 0;
    virtual int trackPopupMenu(menuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y, windowHandle owner) = 0;
    virtual bool destroyMenu(menuHandle menu) = 0;

    // Activity probes' raw readings.
    virtual bool lastInputTick(std::uint32_t& tick) = 0;  // GetLastInputInfo
    virtual std::uint64_t tickCount64() = 0;
    virtual windowHandle foregroundWindow() = 0;
    virtual std::uint32_t windowProcessId(windowHandle window) = 0;  // GetWindowThreadProcessId; 0 if none
    virtual processImage processImagePath(std::uint32_t pid) = 0;
    // EnumChildWindows: every descendant of `parent`, in the order the system lists them.
    virtual std::vector<windowHandle> childWindows(windowHandle parent) = 0;
};

}  // namespace lumbrel
