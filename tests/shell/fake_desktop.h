#pragma once
// A desktop that simulates the windows and controls the tracker creates, answers from a script,
// and records every call in order. Calls are logged as "name arg arg ...", with windows named
// "main", "mini", "#<control id>", or "0", so tests can assert exact sequences.
//
// Code can run while a message box or the tray menu is "open": `whileBoxOpen` and
// `whileMenuOpen` are called from inside messageBox and trackPopupMenu, as the modal loops of
// the real ones dispatch timer ticks and notices.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.h"
#include "shell/win32_values.h"
#include "tests/contract/queued.h"

namespace lumbrel::testing {

struct fakeWindow {
    windowSpec asCreated;    // the arguments of CreateWindowExW
    windowSpec shape;        // where it is now: as created, CW_USEDEFAULT resolved, then moved
    std::u16string text;    // SetWindowTextW, initially the creation text
    bool visible = false;
    // A top-level window's size state, which hiding keeps: SW_SHOWNORMAL, SW_SHOWMINIMIZED or
    // SW_SHOWMAXIMIZED; and for a minimised one, whether a restore maximises it again.
    int showState = win::swShowNormal;
    bool restoresMaximized = false;
    bool enabled = true;
    bool destroyed = false;
    fontHandle font;
    // A top-level window's: its monitor's when it was made, then what moveToDpi or dragTo gave it.
    std::uint32_t dpi = 0;
    std::vector<std::u16string> rows;  // list box and combo box rows
    std::intptr_t selection = -1;      // LB_ERR / CB_ERR when nothing is selected
    std::intptr_t check = 0;           // BM_GETCHECK
    std::u16string cueBanner;
};

struct messageBoxCall {
    windowHandle owner;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    std::uint32_t flags = 0;
};

struct trayCall {
    std::uint32_t command = 0;
    trayIcon icon;
};

struct popupMenu {
    menuHandle menu;
    std::vector<std::pair<std::uintptr_t, std::string>> entries;  // id, UTF-8 text
    std::uint32_t entryFlags = 0;  // OR of every AppendMenuW flag
    bool destroyed = false;
};

// A monitor of the desktop: its rectangle in screen coordinates and the DPI it is drawn at.
struct fakeMonitor {
    rect area;
    std::uint32_t dpi = 96;
};

// Not final: the tick benchmark answers the calls of every tick at once, so that the figure is
// the tracker's work and not the simulation's.
class fakeDesktop : public desktop {
public:
    // ---- Script -------------------------------------------------------------------------------
    std::map<std::string, std::string, std::less<>> environment;
    std::uint32_t processId = 4242;
    instanceHandle module{0x400000};
    bool mutexFails = false;
    std::uint32_t mutexLastError = 0;  // also when it fails: 5 another account's, 6 not a mutex
    // The mutex that exists already (mutexLastError 183) was made by another account that let
    // others open it: its owner is not this user.
    bool mutexOwnedByAnotherAccount = false;
    windowHandle otherInstanceWindow;  // what FindWindowW finds
    // The system DPI: the primary monitor's when the user signed in, as Windows fixes it; the
    // scale may have changed since, and then the primary monitor is drawn at another DPI.
    std::uint32_t systemDpi = 96;
    // The monitors, the primary first. A top-level window is made at the DPI of the monitor its
    // rectangle overlaps most, or the nearest, as per-monitor awareness gives it; none listed is
    // one monitor at the system DPI.
    std::vector<fakeMonitor> monitors;
    // Where CW_USEDEFAULT puts an overlapped window: on the monitor the program was started from.
    point defaultPlace{26, 26};
    bool iconResourceLoads = true;
    bool trayIconsLoad = true;  // the small icons of resources 2 to 4 give 0x1D2 to 0x1D4
    bool classRegisters = true;
    std::uint32_t taskbarCreatedMessage = 0xC0DE;
    std::optional<rect> workAreaRect = rect{0, 0, 1920, 1040};
    std::set<std::u16string> fontFamilies{u"Segoe UI", u"Consolas", u"Courier New"};  // installed
    // A window whose creation fails: CreateWindowExW gives 0 when this says so.
    std::function<bool(const windowSpec&)> refuseWindow;
    sessionNotifications sessionAnswer = sessionNotifications::registered;
    // What RegisterSuspendResumeNotification gives: 0 where user32 has no such procedure (before
    // Windows 8) or it refuses.
    powerNotifyHandle suspendResumeAnswer{0x5E5};
    // Whether the machine tells windows of suspend and resume only when they registered for it
    // (Modern Standby): then `powerNotice` reaches no window that did not.
    bool modernStandby = false;
    std::deque<int> boxAnswers;  // answers in order; IDOK (1) when none is left
    std::function<void(const messageBoxCall&)> whileBoxOpen;
    std::intptr_t shellResult = 42;
    // Runs inside ShellExecuteW, which may take seconds to start a browser or Explorer.
    std::function<void()> whileShellOpens;
    bool trayAddSucceeds = true;
    bool popupMenuCreates = true;
    std::function<void(const popupMenu&)> whileMenuOpen;
    int menuChoice = 0;  // what TrackPopupMenu gives after whileMenuOpen ran
    point cursor{700, 500};
    bool lastInputReadable = true;
    std::uint32_t lastInput = 0;
    std::uint64_t tick = 0;
    windowHandle foreground;       // what GetForegroundWindow gives; SetForegroundWindow moves it
    bool foregroundLocked = false;  // LockSetForegroundWindow(LSFW_LOCK) of the process in front
    std::map<windowHandle, std::uint32_t> windowPids;
    std::map<std::uint32_t, processImage> images;
    // Child windows of windows of other processes, as EnumChildWindows lists them (a Store app's
    // window inside its ApplicationFrameHost frame).
    std::map<windowHandle, std::vector<windowHandle>> foreignChildren;
    std::deque<winMessage> queue;  // what GetMessageW hands out
    int endOfQueue = 0;            // GetMessageW's result once the queue is empty: 0 (WM_QUIT) or -1
    std::function<void()> whenLoopStarts;  // run on the first GetMessageW call
    std::function<void(const winMessage&)> beforeDispatch;  // time passing between messages
    // Messages IsDialogMessageW takes as keys of the dialog: of WM_KEYDOWN, Tab moves the focus to
    // the next tab stop, Enter presses the button that DM_GETDEFID names, else IDOK, and Escape
    // sends IDCANCEL; WM_SYSCHAR (Alt and a letter) presses the control whose mnemonic it is. Every other
    // message for the dialog or its descendants it dispatches itself; others it leaves alone.
    std::set<std::uint32_t> dialogMessages;
    windowHandle focused;// what GetFocus gives
    // Whether time passes for timers: then GetMessageW, finding the queue empty, hands out the
    // WM_TIMER of the live timers in turn, as the real one does once their intervals have passed.
    bool timersTick = false;

    // ---- Record -------------------------------------------------------------------------------
    // Whether calls go to `log`: a benchmark turns it off to measure the tracker, not the log.
    bool recording = true;
    std::vector<std::string> log;
    std::map<windowHandle, fakeWindow> windows;
    std::vector<messageBoxCall> boxes;
    int openBoxes = 0;
    int mostOpenBoxes = 0;
    std::vector<trayCall> tray;
    std::vector<popupMenu> menus;
    std::vector<fontSpec> fonts;
    // The GDI objects (brushes, fonts) made and not yet deleted, by DeleteObject or with the class
    // whose background brush they are.
    std::set<std::uintptr_t> gdiObjects;  // by their words
    std::optional<windowClass> registeredClass;  // kept once the class is unregistered
    bool classUnregistered = false;
    messageHandler* handler = nullptr;
    bool quitPosted = false;
    struct timer {
        windowHandle window;
        std::uintptr_t id = 0;
        std::uint32_t milliseconds = 0;
    };
    std::vector<timer> timers;  // live, in the order they were first set

    // ---- Reading the simulation ---------------------------------------------------------------
    // The top-level windows by the names the log uses; 0 when not created.
    windowHandle mainWindow() const;
    windowHandle miniWindow() const;
    // The control with that id (in either window); 0 when none.
    windowHandle control(int id) const;
    fakeWindow& at(windowHandle h);
    std::string textOf(windowHandle h) const;  // UTF-8
    std::vector<std::string> rowsOf(windowHandle h) const;
    // Log entries whose name is `name`, in order.
    std::vector<std::string> calls(std::string_view name) const;
    // Log entries whose name is one of `names`, in order.
    std::vector<std::string> calls(std::initializer_list<std::string_view> names) const;
    std::string nameOf(windowHandle h) const;
    // Whether GetMessageW has a message to hand out rather than its end.
    bool messageWaiting() const;
    // The user types into a control (no notification is sent).
    void type(windowHandle h, std::u16string_view typed);
    // The top-level window `h` moves to a monitor drawn at `dpi`, as Windows tells a per-monitor
    // (v2) window: WM_GETDPISCALEDSIZE asks for its size there (linear scaling when it answers
    // FALSE), then WM_DPICHANGED suggests that size at the window's top-left corner.
    void moveToDpi(windowHandle h, std::uint32_t dpi);
    // The user drags the top-level window `h` until its top-left corner is at `to`; where the
    // monitor it then lies on is drawn at another DPI, Windows tells it as `moveToDpi` does. (A
    // window the program moves is not given another DPI here: the tracker moves its windows only
    // within their monitor.)
    void dragTo(windowHandle h, point to);
    // The font a control was last given, as it was made; none for no font.
    std::optional<fontSpec> fontOf(windowHandle h) const;

    // ---- desktop ------------------------------------------------------------------------------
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

    // The machine suspends (PBT_APMSUSPEND) or resumes (PBT_APMRESUMEAUTOMATIC, ...): every
    // top-level window gets WM_POWERBROADCAST, or with `modernStandby` only those registered.
    void powerNotice(wparam event);
    // The Windows session ends: every top-level window is asked (WM_QUERYENDSESSION), then told
    // (WM_ENDSESSION) whether it ends, which it does when `ends` and every window agreed.
    void sessionEnd(bool ends);

    // Handles of what DefWindowProcW gives, so tests can tell it from the procedure's own results.
    static constexpr lresult defaultResult = 0xDEF;

private:
    template <class... Args>
    void record(std::string_view name, const Args&... args);
    template <class Handle>
    Handle newHandle() {
        return Handle{nextHandle_ += 4};
    }
    bool deleteGdiObject(std::uintptr_t word);
    std::string logName(windowHandle h) const;  // `nameOf` while recording; nothing to name otherwise
    bool ourClass(windowHandle h) const;
    // The program's top-level windows that exist, as a broadcast reaches them.
    std::vector<windowHandle> topLevelWindows() const;
    // The window when it exists and is not destroyed; null otherwise.
    fakeWindow* live(windowHandle h);
    bool classExists(std::u16string_view name) const;
    static bool isDropDownList(const fakeWindow& w);
    windowHandle nextTabStop(windowHandle dialog, windowHandle from) const;
    static bool isChild(const fakeWindow& w);  // WS_CHILD: a control, not a top-level (owned) window
    // The DPI of the monitor that `r` overlaps most, or of the nearest when it overlaps none.
    std::uint32_t dpiAt(const rect& r) const;
    // The window's outer rectangle in screen coordinates.
    rect screenRect(const fakeWindow& w) const;
    void pressMnemonic(windowHandle dialog, char16_t letter);
    popupMenu* menuOf(menuHandle h);

    std::map<powerNotifyHandle, windowHandle> suspendResumeRecipients_;
    std::uintptr_t nextHandle_ = 0x1000;
    int brushesMade_ = 0;
    int getMessageCalls_ = 0;
    int endsGiven_ = 0;
    std::size_t nextTick_ = 0;
    int quitCode_ = 0;
};

}  // namespace lumbrel::testing
