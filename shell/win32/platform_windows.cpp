#include "shell/win32/platform_windows.h"

#include <wtsapi32.h>

#include <algorithm>

#include "ledger/text/unicode.h"
#include "shell/win32/class_proc_windows.h"
#include "shell/win32/user_only_windows.h"

namespace lumbrel {

namespace {

// Each kind of handle the seam gives is the API's type of the same kind, and only that.
HWND native(windowHandle h) { return reinterpret_cast<HWND>(h.word()); }
HMENU native(menuHandle h) { return reinterpret_cast<HMENU>(h.word()); }
HICON native(iconHandle h) { return reinterpret_cast<HICON>(h.word()); }
HCURSOR native(cursorHandle h) { return reinterpret_cast<HCURSOR>(h.word()); }
HFONT native(fontHandle h) { return reinterpret_cast<HFONT>(h.word()); }
HBRUSH native(brushHandle h) { return reinterpret_cast<HBRUSH>(h.word()); }
HANDLE native(kernelObjectHandle h) { return reinterpret_cast<HANDLE>(h.word()); }
HINSTANCE native(instanceHandle h) { return reinterpret_cast<HINSTANCE>(h.word()); }
HDC native(dcHandle h) { return reinterpret_cast<HDC>(h.word()); }

template <class Handle>
Handle seam(const void* p) {
    return Handle{reinterpret_cast<std::uintptr_t>(p)};
}

MSG toMSG(const winMessage& m) {
    MSG out{};
    out.hwnd = native(m.Window);
    out.message = m.Message;
    out.wParam = m.WParam;
    out.lParam = m.LParam;
    out.time = m.Time;
    out.pt = POINT{m.Point.X, m.Point.Y};
    return out;
}

winMessage fromMSG(const MSG& m) {
    return winMessage{seam<windowHandle>(m.hwnd), m.message, m.wParam, m.lParam, m.time, point{m.pt.x, m.pt.y}, 0};
}

// A procedure of an optional library, found by name; null when it is missing.
template <class F>
F* procedure(HMODULE library, const char* name) {
    FARPROC found = library ? GetProcAddress(library, name) : nullptr;
    // Through void(*)() so the compiler accepts the change of signature.
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

NOTIFYICONDATAW notifyIconData(const trayIcon& icon) {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = native(icon.Window);
    d.uID = icon.ID;
    d.uFlags = icon.Flags;
    d.uCallbackMessage = icon.Callback;
    d.hIcon = native(icon.Icon);
    const std::size_t units = std::min(icon.Tip.size(), std::size(d.szTip) - 1);
    std::copy_n(icon.Tip.begin(), units, d.szTip);  // zero-initialised: the NUL follows
    return d;
}

win32Desktop::~win32Desktop() {
    for (ATOM atom : classes_) {
        unbindClass(atom);
    }
}

std::string win32Desktop::environmentVariable(std::string_view name) {
    const std::u16string wideName = utf8ToUtf16(name);
    std::u16string value(256, u'\0');
    // The value can grow between the call that gives the size and the one that reads it.
    for (;;) {
        const DWORD got = GetEnvironmentVariableW(apiText(wideName), reinterpret_cast<LPWSTR>(value.data()),
                                                  static_cast<DWORD>(value.size()));
        if (got == 0) {
            return {};  // unset, or set to nothing
        }
        if (got < value.size()) {
            value.resize(got);
            return utf16ToUtf8(value);
        }
        value.assign(got, u'\0');  // `got` counts the NUL when the buffer was too small
    }
}

instanceHandle win32Desktop::moduleHandle() { return seam<instanceHandle>(GetModuleHandleW(nullptr)); }

std::uint32_t win32Desktop::currentProcessId() { return GetCurrentProcessId(); }

kernelObjectHandle win32Desktop::createMutex(const std::u16string& name, std::uint32_t& lastError) {
    userOnlySecurity security;
    HANDLE mutex = CreateMutexW(security.attributes(), FALSE, apiText(name));
    lastError = GetLastError();  // ERROR_ALREADY_EXISTS (183) when another process holds the name
    return seam<kernelObjectHandle>(mutex);
}

bool win32Desktop::ownedByCurrentUser(kernelObjectHandle object) { return lumbrel::ownedByCurrentUser(native(object)); }

bool win32Desktop::closeHandle(kernelObjectHandle h) { return CloseHandle(native(h)) != 0; }

windowHandle win32Desktop::findWindow(const std::u16string& className) {
    return seam<windowHandle>(FindWindowW(apiText(className), nullptr));
}

// Succeeds only while this process may set the foreground itself (it was just started by the user).
bool win32Desktop::allowSetForegroundWindow(std::uint32_t processId) {
    return AllowSetForegroundWindow(processId) != 0;
}

bool win32Desktop::postMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    return PostMessageW(native(window), message, w, l) != 0;
}

bool win32Desktop::allowMessageFromLowerLevels(windowHandle window, std::uint32_t message) {
    return ChangeWindowMessageFilterEx(native(window), message, MSGFLT_ALLOW, nullptr) != 0;
}

// SetProcessDpiAwarenessContext arrived with Windows 10 1703; before it, system awareness is the
// best the process can ask for. The manifest normally settles it before this runs.
bool win32Desktop::setProcessDpiAware() {
    using setContextProc = BOOL WINAPI(DPI_AWARENESS_CONTEXT);
    if (auto* setContext = procedure<setContextProc>(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")) {
        return setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != 0;
    }
    return SetProcessDPIAware() != 0;
}

std::uint32_t win32Desktop::dpiForSystem() { return GetDpiForSystem(); }

std::uint32_t win32Desktop::dpiForWindow(windowHandle window) {
    using dpiForWindowProc = UINT WINAPI(HWND);
    if (auto* forWindow = procedure<dpiForWindowProc>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")) {
        return forWindow(native(window));
    }
    return IsWindow(native(window)) ? dpiForSystem() : 0;
}

iconHandle win32Desktop::loadIcon(instanceHandle instance, std::uintptr_t resource) {
    return seam<iconHandle>(LoadIconW(native(instance), MAKEINTRESOURCEW(resource)));
}

iconHandle win32Desktop::loadSmallIcon(instanceHandle instance, std::uintptr_t resource) {
    return seam<iconHandle>(LoadImageW(native(instance), MAKEINTRESOURCEW(resource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                       GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

cursorHandle win32Desktop::loadCursor(instanceHandle instance, std::uintptr_t resource) {
    return seam<cursorHandle>(LoadCursorW(native(instance), MAKEINTRESOURCEW(resource)));
}

brushHandle win32Desktop::createSolidBrush(std::uint32_t colorref) { return seam<brushHandle>(CreateSolidBrush(colorref)); }

fontHandle win32Desktop::createFont(const fontSpec& font) {
    return seam<fontHandle>(CreateFontW(font.Height, 0, 0, 0, font.Weight, FALSE, FALSE, FALSE, font.CharSet,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, font.Quality, font.PitchAndFamily,
                                apiText(font.Face)));
}

bool win32Desktop::deleteObject(fontHandle font) { return DeleteObject(native(font)) != 0; }

bool win32Desktop::deleteObject(brushHandle brush) { return DeleteObject(native(brush)) != 0; }

// 0 when the registration failed.
std::uint32_t win32Desktop::registerWindowMessage(const std::u16string& name) {
    return RegisterWindowMessageW(apiText(name));
}

bool win32Desktop::registerClass(const windowClass& wc) {
    // Windows of a class without a handler could never be closed or quit: refused, as
    // RegisterClassExW refuses a class without a procedure.
    if (wc.Handler == nullptr) {
        return false;
    }
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    record.style = wc.Style;
    record.lpfnWndProc = classProc;
    record.hInstance = native(wc.Instance);
    record.hIcon = native(wc.Icon);
    record.hCursor = native(wc.Cursor);
    record.hbrBackground = native(wc.Background);
    record.lpszClassName = apiText(wc.Name);
    record.hIconSm = native(wc.SmallIcon);
    const ATOM atom = RegisterClassExW(&record);
    if (atom == 0) {
        return false;
    }
    bindClass(atom, wc.Handler);
    classes_.push_back(atom);
    return true;
}

// The class's atom stays bound to its handler: a later registration of an atom rebinds it, and
// no window of an unregistered class is left to send it a message.
bool win32Desktop::unregisterClass(const std::u16string& name, instanceHandle instance) {
    return UnregisterClassW(apiText(name), native(instance)) != 0;
}

bool win32Desktop::adjustWindowRectEx(rect& r, std::uint32_t style, std::uint32_t exStyle, std::uint32_t dpi) {
    RECT adjusted{r.Left, r.Top, r.Right, r.Bottom};
    if (AdjustWindowRectExForDpi(&adjusted, style, FALSE, exStyle, dpi) == 0) {
        return false;
    }
    r = rect{adjusted.left, adjusted.top, adjusted.right, adjusted.bottom};
    return true;
}

bool win32Desktop::workArea(rect& r) {
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) == 0) {
        return false;
    }
    r = rect{area.left, area.top, area.right, area.bottom};
    return true;
}

namespace {

int CALLBACK familyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

}  // namespace

bool win32Desktop::fontFamilyInstalled(const std::u16string& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // lfFaceName holds 32 units with its NUL; a longer name is no installed family.
    if (face.empty() || face.size() >= LF_FACESIZE) {
        return false;
    }
    std::copy(face.begin(), face.end(), wanted.lfFaceName);
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    bool found = false;
    EnumFontFamiliesExW(screen, &wanted, familyFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

windowHandle win32Desktop::createWindow(const windowSpec& shape) {
    return seam<windowHandle>(CreateWindowExW(shape.ExStyle, apiText(shape.ClassName), apiText(shape.Title), shape.Style, shape.X,
                                    shape.Y, shape.Width, shape.Height, native(shape.Parent), reinterpret_cast<HMENU>(shape.MenuOrId),
                                    native(shape.Instance), nullptr));
}

lresult win32Desktop::sendMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    return SendMessageW(native(window), message, w, l);
}

lresult win32Desktop::sendTextMessage(windowHandle window, std::uint32_t message, wparam w, const std::u16string& text) {
    return SendMessageW(native(window), message, w, reinterpret_cast<LPARAM>(apiText(text)));
}

bool win32Desktop::setWindowText(windowHandle window, const std::u16string& text) {
    return SetWindowTextW(native(window), apiText(text)) != 0;
}

std::u16string win32Desktop::windowText(windowHandle window, int capacity) {
    if (capacity <= 0) {
        return {};
    }
    std::u16string buffer(static_cast<std::size_t>(capacity), u'\0');
    // The count of units copied, without the NUL; the text is cut to capacity - 1 units.
    const int copied = GetWindowTextW(native(window), reinterpret_cast<LPWSTR>(buffer.data()), capacity);
    buffer.resize(static_cast<std::size_t>(std::clamp(copied, 0, capacity - 1)));
    return buffer.substr(0, buffer.find(u'\0'));
}

// Whether the window was visible before.
bool win32Desktop::showWindow(windowHandle window, int command) { return ShowWindow(native(window), command) != 0; }

int win32Desktop::placementShowCommand(windowHandle window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return GetWindowPlacement(native(window), &placement) != 0 ? static_cast<int>(placement.showCmd) : 0;
}

bool win32Desktop::windowRect(windowHandle window, rect& r) {
    RECT outer{};
    if (GetWindowRect(native(window), &outer) == 0) {
        return false;
    }
    r = rect{outer.left, outer.top, outer.right, outer.bottom};
    return true;
}

bool win32Desktop::moveWindow(windowHandle window, const rect& box, bool repaint) {
    return MoveWindow(native(window), box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top, repaint ? TRUE : FALSE) != 0;
}

// Whether the window was disabled before.
bool win32Desktop::enableWindow(windowHandle window, bool enable) {
    return EnableWindow(native(window), enable ? TRUE : FALSE) != 0;
}

// False also when a parent is hidden.
bool win32Desktop::isWindowVisible(windowHandle window) { return IsWindowVisible(native(window)) != 0; }

bool win32Desktop::setForegroundWindow(windowHandle window) { return SetForegroundWindow(native(window)) != 0; }

bool win32Desktop::destroyWindow(windowHandle window) { return DestroyWindow(native(window)) != 0; }

lresult win32Desktop::defWindowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    return DefWindowProcW(native(window), message, w, l);
}

std::uint32_t win32Desktop::setTextColor(dcHandle dc, std::uint32_t colorref) { return SetTextColor(native(dc), colorref); }

bool win32Desktop::setWindowTheme(windowHandle window, const std::u16string& subAppName, const std::u16string& subIdList) {
    if (!uxthemeTried_) {
        uxthemeTried_ = true;
        // Only from the system folder, as wtsapi32.dll.
        uxtheme_ = libraryHandle{LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    }
    using setWindowThemeProc = HRESULT WINAPI(HWND, LPCWSTR, LPCWSTR);
    auto* setTheme = procedure<setWindowThemeProc>(uxtheme_.get(), "SetWindowTheme");
    return setTheme != nullptr && SUCCEEDED(setTheme(native(window), apiText(subAppName), apiText(subIdList)));
}

std::uint32_t win32Desktop::setBkColor(dcHandle dc, std::uint32_t colorref) { return SetBkColor(native(dc), colorref); }

std::uintptr_t win32Desktop::setTimer(windowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
    return SetTimer(native(window), id, milliseconds, nullptr);
}

void win32Desktop::postQuitMessage(int code) { PostQuitMessage(code); }

// 0 for WM_QUIT, -1 on failure.
int win32Desktop::getMessage(winMessage& msg) {
    MSG m{};
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);  // sent messages are handled inside
    rethrowEscapedException();
    msg = fromMSG(m);
    return got;
}

bool win32Desktop::isDialogMessage(windowHandle dialog, winMessage& msg) {
    MSG m = toMSG(msg);
    const bool handled = IsDialogMessageW(native(dialog), &m) != 0;
    rethrowEscapedException();
    return handled;
}

void win32Desktop::translateAndDispatch(winMessage& msg) {
    const MSG m = toMSG(msg);
    TranslateMessage(&m);
    DispatchMessageW(&m);
    rethrowEscapedException();
}

windowHandle win32Desktop::rootWindow(windowHandle window) { return seam<windowHandle>(GetAncestor(native(window), GA_ROOT)); }

windowHandle win32Desktop::focusWindow() { return seam<windowHandle>(GetFocus()); }
void win32Desktop::setFocus(windowHandle window) { SetFocus(native(window)); }

sessionNotifications win32Desktop::registerSessionNotification(windowHandle window) {
    if (!wtsapiTried_) {
        wtsapiTried_ = true;
        // Only from the system folder: a wtsapi32.dll planted beside the executable is not loaded.
        wtsapi_ = libraryHandle{LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    }
    auto* registerFor = procedure<decltype(WTSRegisterSessionNotification)>(wtsapi_.get(),
                                                                            "WTSRegisterSessionNotification");
    if (registerFor == nullptr) {
        return sessionNotifications::unavailable;
    }
    return registerFor(native(window), NOTIFY_FOR_THIS_SESSION) != 0 ? sessionNotifications::registered
                                                                   : sessionNotifications::refused;
}

bool win32Desktop::unregisterSessionNotification(windowHandle window) {
    auto* unregisterFor = procedure<decltype(WTSUnRegisterSessionNotification)>(
        wtsapi_.get(), "WTSUnRegisterSessionNotification");
    return unregisterFor != nullptr && unregisterFor(native(window)) != 0;
}

// user32 is always loaded (the program links it); the procedures came with Windows 8, so they are
// looked up rather than imported, and their absence is tolerated like that of wtsapi32.
powerNotifyHandle win32Desktop::registerSuspendResumeNotification(windowHandle window) {
    auto* registerFor = procedure<decltype(RegisterSuspendResumeNotification)>(GetModuleHandleW(L"user32.dll"),
                                                                                "RegisterSuspendResumeNotification");
    if (registerFor == nullptr) {
        return {};
    }
    // With a window as recipient the notices arrive as WM_POWERBROADCAST, as on other machines.
    return seam<powerNotifyHandle>(registerFor(native(window), DEVICE_NOTIFY_WINDOW_HANDLE));
}

bool win32Desktop::unregisterSuspendResumeNotification(powerNotifyHandle registration) {
    auto* unregisterFor = procedure<decltype(UnregisterSuspendResumeNotification)>(
        GetModuleHandleW(L"user32.dll"), "UnregisterSuspendResumeNotification");
    return unregisterFor != nullptr &&
           unregisterFor(reinterpret_cast<HPOWERNOTIFY>(registration.word())) != 0;
}

// The id of the button chosen (IDYES 6, IDNO 7, IDOK 1).
int win32Desktop::messageBox(windowHandle owner, const std::u16string& text, const std::u16string& caption,
                             std::uint32_t flags) {
    return MessageBoxW(native(owner), apiText(text), apiText(caption), flags);
}

// Above 32 on success; an error code of 32 or less otherwise.
std::intptr_t win32Desktop::shellExecuteOpen(const std::u16string& target) {
    return reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", apiText(target), nullptr, nullptr, SW_SHOWNORMAL));
}

bool win32Desktop::notifyIcon(std::uint32_t command, const trayIcon& icon) {
    NOTIFYICONDATAW record = notifyIconData(icon);
    return Shell_NotifyIconW(command, &record) != 0;
}

menuHandle win32Desktop::createPopupMenu() { return seam<menuHandle>(CreatePopupMenu()); }

bool win32Desktop::appendMenu(menuHandle menu, std::uint32_t flags, std::uintptr_t id, const std::u16string& text) {
    return AppendMenuW(native(menu), flags, id, apiText(text)) != 0;
}

// (0, 0) when the position cannot be read.
point win32Desktop::cursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return point{p.x, p.y};
}

// With TPM_RETURNCMD: the chosen id, or 0 when the menu was dismissed.
int win32Desktop::trackPopupMenu(menuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y, windowHandle owner) {
    return TrackPopupMenu(native(menu), flags, x, y, 0, native(owner), nullptr);
}

bool win32Desktop::destroyMenu(menuHandle menu) { return DestroyMenu(native(menu)) != 0; }

bool win32Desktop::lastInputTick(std::uint32_t& tick) {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    static_assert(sizeof info == 8);
    const BOOL ok = GetLastInputInfo(&info);
    tick = info.dwTime;
    return ok != 0;
}

std::uint64_t win32Desktop::tickCount64() { return GetTickCount64(); }

windowHandle win32Desktop::foregroundWindow() { return seam<windowHandle>(GetForegroundWindow()); }

std::uint32_t win32Desktop::windowProcessId(windowHandle window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(native(window), &pid);
    return pid;
}

processImage win32Desktop::processImagePath(std::uint32_t pid) {
    const kernelHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
    if (!process) {
        return {processImage::outcome::cannotOpen, {}};
    }
    constexpr DWORD capacity = 1024;
    std::u16string path(capacity, u'\0');
    DWORD length = capacity;
    // Fails also for a path of 1024 units or more.
    if (QueryFullProcessImageNameW(process.get(), 0, reinterpret_cast<LPWSTR>(path.data()), &length) == 0) {
        return {processImage::outcome::cannotQuery, {}};
    }
    path.resize(std::min<DWORD>(length, capacity));
    return {processImage::outcome::ok, path};
}

std::vector<windowHandle> win32Desktop::childWindows(windowHandle parent) {
    std::vector<windowHandle> children;
    // The callback goes on while it answers TRUE; EnumChildWindows's own result means nothing.
    EnumChildWindows(
        native(parent),
        [](HWND child, LPARAM found) -> BOOL {
            reinterpret_cast<std::vector<windowHandle>*>(found)->push_back(seam<windowHandle>(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

}  // namespace lumbrel
