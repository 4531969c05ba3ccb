#include "shell/win32/platform_windows.h"

#include <wtsapi32.h>

#include <algorithm>

#include "ledger/text/unicode.h"
#include "shell/win32/class_proc_windows.h"
#include "shell/win32/user_only_windows.h"

namespace lumbrel {

namespace {

template <class H>
H as(handle h) {
    return reinterpret_cast<H>(h);
}
HWND hwnd(handle h) { return as<HWND>(h); }
handle toHandle(const void* p) { return reinterpret_cast<handle>(p); }

MSG toMSG(const winMessage& m) {
    MSG out{};
    out.hwnd = hwnd(m.Window);
    out.message = m.Message;
    out.wParam = m.WParam;
    out.lParam = m.LParam;
    out.time = m.Time;
    out.pt = POINT{m.Point.X, m.Point.Y};
    return out;
}

winMessage fromMSG(const MSG& m) {
    return winMessage{toHandle(m.hwnd), m.message, m.wParam, m.lParam, m.time, point{m.pt.x, m.pt.y}, 0};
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
    d.hWnd = hwnd(icon.Window);
    d.uID = icon.ID;
    d.uFlags = icon.Flags;
    d.uCallbackMessage = icon.Callback;
    d.hIcon = as<HICON>(icon.Icon);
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

handle win32Desktop::moduleHandle() { return toHandle(GetModuleHandleW(nullptr)); }

std::uint32_t win32Desktop::currentProcessId() { return GetCurrentProcessId(); }

handle win32Desktop::createMutex(const std::u16string& name, std::uint32_t& lastError) {
    userOnlySecurity security;
    HANDLE mutex = CreateMutexW(security.attributes(), FALSE, apiText(name));
    lastError = GetLastError();  // ERROR_ALREADY_EXISTS (183) when another process holds the name
    return toHandle(mutex);
}

bool win32Desktop::ownedByCurrentUser(handle object) {
    return lumbrel::ownedByCurrentUser(reinterpret_cast<HANDLE>(object));
}

bool win32Desktop::closeHandle(handle h) { return CloseHandle(reinterpret_cast<HANDLE>(h)) != 0; }

handle win32Desktop::findWindow(const std::u16string& className) {
    return toHandle(FindWindowW(apiText(className), nullptr));
}

// Succeeds only while this process may set the foreground itself (it was just started by the user).
bool win32Desktop::allowSetForegroundWindow(std::uint32_t processId) {
    return AllowSetForegroundWindow(processId) != 0;
}

bool win32Desktop::postMessage(handle window, std::uint32_t message, wparam w, lparam l) {
    return PostMessageW(hwnd(window), message, w, l) != 0;
}

bool win32Desktop::setProcessDpiAware() { return SetProcessDPIAware() != 0; }

std::uint32_t win32Desktop::dpiForSystem() { return GetDpiForSystem(); }

handle win32Desktop::loadIcon(handle instance, std::uintptr_t resource) {
    return toHandle(LoadIconW(as<HINSTANCE>(instance), MAKEINTRESOURCEW(resource)));
}

handle win32Desktop::loadCursor(handle instance, std::uintptr_t resource) {
    return toHandle(LoadCursorW(as<HINSTANCE>(instance), MAKEINTRESOURCEW(resource)));
}

handle win32Desktop::createSolidBrush(std::uint32_t colorref) { return toHandle(CreateSolidBrush(colorref)); }

handle win32Desktop::createFont(const fontSpec& font) {
    return toHandle(CreateFontW(font.Height, 0, 0, 0, font.Weight, FALSE, FALSE, FALSE, font.CharSet,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, font.Quality, 0, apiText(font.Face)));
}

bool win32Desktop::deleteObject(handle object) { return DeleteObject(as<HGDIOBJ>(object)) != 0; }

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
    record.hInstance = as<HINSTANCE>(wc.Instance);
    record.hIcon = as<HICON>(wc.Icon);
    record.hCursor = as<HCURSOR>(wc.Cursor);
    record.hbrBackground = as<HBRUSH>(wc.Background);
    record.lpszClassName = apiText(wc.Name);
    record.hIconSm = as<HICON>(wc.SmallIcon);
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
bool win32Desktop::unregisterClass(const std::u16string& name, handle instance) {
    return UnregisterClassW(apiText(name), as<HINSTANCE>(instance)) != 0;
}

bool win32Desktop::adjustWindowRectEx(rect& r, std::uint32_t style, std::uint32_t exStyle) {
    RECT adjusted{r.Left, r.Top, r.Right, r.Bottom};
    if (AdjustWindowRectEx(&adjusted, style, FALSE, exStyle) == 0) {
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

handle win32Desktop::createWindow(const windowSpec& shape) {
    return toHandle(CreateWindowExW(shape.ExStyle, apiText(shape.ClassName), apiText(shape.Title), shape.Style, shape.X,
                                    shape.Y, shape.Width, shape.Height, hwnd(shape.Parent), as<HMENU>(shape.MenuOrId),
                                    as<HINSTANCE>(shape.Instance), nullptr));
}

lresult win32Desktop::sendMessage(handle window, std::uint32_t message, wparam w, lparam l) {
    return SendMessageW(hwnd(window), message, w, l);
}

lresult win32Desktop::sendTextMessage(handle window, std::uint32_t message, wparam w, const std::u16string& text) {
    return SendMessageW(hwnd(window), message, w, reinterpret_cast<LPARAM>(apiText(text)));
}

bool win32Desktop::setWindowText(handle window, const std::u16string& text) {
    return SetWindowTextW(hwnd(window), apiText(text)) != 0;
}

std::u16string win32Desktop::windowText(handle window, int capacity) {
    if (capacity <= 0) {
        return {};
    }
    std::u16string buffer(static_cast<std::size_t>(capacity), u'\0');
    // The count of units copied, without the NUL; the text is cut to capacity - 1 units.
    const int copied = GetWindowTextW(hwnd(window), reinterpret_cast<LPWSTR>(buffer.data()), capacity);
    buffer.resize(static_cast<std::size_t>(std::clamp(copied, 0, capacity - 1)));
    return buffer.substr(0, buffer.find(u'\0'));
}

// Whether the window was visible before.
bool win32Desktop::showWindow(handle window, int command) { return ShowWindow(hwnd(window), command) != 0; }

// Whether the window was disabled before.
bool win32Desktop::enableWindow(handle window, bool enable) {
    return EnableWindow(hwnd(window), enable ? TRUE : FALSE) != 0;
}

// False also when a parent is hidden.
bool win32Desktop::isWindowVisible(handle window) { return IsWindowVisible(hwnd(window)) != 0; }

bool win32Desktop::setForegroundWindow(handle window) { return SetForegroundWindow(hwnd(window)) != 0; }

bool win32Desktop::destroyWindow(handle window) { return DestroyWindow(hwnd(window)) != 0; }

lresult win32Desktop::defWindowProc(handle window, std::uint32_t message, wparam w, lparam l) {
    return DefWindowProcW(hwnd(window), message, w, l);
}

std::uint32_t win32Desktop::setTextColor(handle dc, std::uint32_t colorref) { return SetTextColor(as<HDC>(dc), colorref); }

bool win32Desktop::setWindowTheme(handle window, const std::u16string& subAppName, const std::u16string& subIdList) {
    if (!uxthemeTried_) {
        uxthemeTried_ = true;
        // Only from the system folder, as wtsapi32.dll.
        uxtheme_ = libraryHandle{LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    }
    using setWindowThemeProc = HRESULT WINAPI(HWND, LPCWSTR, LPCWSTR);
    auto* setTheme = procedure<setWindowThemeProc>(uxtheme_.get(), "SetWindowTheme");
    return setTheme != nullptr && SUCCEEDED(setTheme(hwnd(window), apiText(subAppName), apiText(subIdList)));
}

std::uint32_t win32Desktop::setBkColor(handle dc, std::uint32_t colorref) { return SetBkColor(as<HDC>(dc), colorref); }

std::uintptr_t win32Desktop::setTimer(handle window, std::uintptr_t id, std::uint32_t milliseconds) {
    return SetTimer(hwnd(window), id, milliseconds, nullptr);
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

bool win32Desktop::isDialogMessage(handle dialog, winMessage& msg) {
    MSG m = toMSG(msg);
    const bool handled = IsDialogMessageW(hwnd(dialog), &m) != 0;
    rethrowEscapedException();
    return handled;
}

void win32Desktop::translateAndDispatch(winMessage& msg) {
    const MSG m = toMSG(msg);
    TranslateMessage(&m);
    DispatchMessageW(&m);
    rethrowEscapedException();
}

handle win32Desktop::rootWindow(handle window) { return toHandle(GetAncestor(hwnd(window), GA_ROOT)); }

handle win32Desktop::focusWindow() { return toHandle(GetFocus()); }

sessionNotifications win32Desktop::registerSessionNotification(handle window) {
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
    return registerFor(hwnd(window), NOTIFY_FOR_THIS_SESSION) != 0 ? sessionNotifications::registered
                                                                   : sessionNotifications::refused;
}

bool win32Desktop::unregisterSessionNotification(handle window) {
    auto* unregisterFor = procedure<decltype(WTSUnRegisterSessionNotification)>(
        wtsapi_.get(), "WTSUnRegisterSessionNotification");
    return unregisterFor != nullptr && unregisterFor(hwnd(window)) != 0;
}

// The id of the button chosen (IDYES 6, IDNO 7, IDOK 1).
int win32Desktop::messageBox(handle owner, const std::u16string& text, const std::u16string& caption,
                             std::uint32_t flags) {
    return MessageBoxW(hwnd(owner), apiText(text), apiText(caption), flags);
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

handle win32Desktop::createPopupMenu() { return toHandle(CreatePopupMenu()); }

bool win32Desktop::appendMenu(handle menu, std::uint32_t flags, std::uintptr_t id, const std::u16string& text) {
    return AppendMenuW(as<HMENU>(menu), flags, id, apiText(text)) != 0;
}

// (0, 0) when the position cannot be read.
point win32Desktop::cursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return point{p.x, p.y};
}

// With TPM_RETURNCMD: the chosen id, or 0 when the menu was dismissed.
int win32Desktop::trackPopupMenu(handle menu, std::uint32_t flags, std::int32_t x, std::int32_t y, handle owner) {
    return TrackPopupMenu(as<HMENU>(menu), flags, x, y, 0, hwnd(owner), nullptr);
}

bool win32Desktop::destroyMenu(handle menu) { return DestroyMenu(as<HMENU>(menu)) != 0; }

bool win32Desktop::lastInputTick(std::uint32_t& tick) {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    static_assert(sizeof info == 8);
    const BOOL ok = GetLastInputInfo(&info);
    tick = info.dwTime;
    return ok != 0;
}

std::uint64_t win32Desktop::tickCount64() { return GetTickCount64(); }

handle win32Desktop::foregroundWindow() { return toHandle(GetForegroundWindow()); }

std::uint32_t win32Desktop::windowProcessId(handle window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd(window), &pid);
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

}  // namespace lumbrel
