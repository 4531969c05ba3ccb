/*
 * Lists top-level windows by running EnumWindows with a filter, and builds the waits on polling.
 * topLevelWindows owns the search record, and collect reads its criteria and appends the matches
 * through the LPARAM. waitForTopLevel repeats the whole enumeration at each poll, so a window
 * created during the wait is found.
 */
#include "tests/e2e/driver/windows_of.h"

#include <string>

namespace lumbrel::e2e {
namespace {

// The views borrow the caller's text, which is enough because EnumWindows returns before
// topLevelWindows does.
struct search {
    DWORD processId;
    std::wstring_view className;
    std::wstring_view title;
    bool visibleOnly;
    std::vector<HWND> found;
};

std::wstring classOf(HWND window) {
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    return {name, static_cast<size_t>(length > 0 ? length : 0)};
}

std::wstring titleOf(HWND window) {
    // Same process or not, GetWindowTextW reads a top-level window's title without a message.
    wchar_t title[512];
    // A title over 511 characters arrives cut, so it cannot equal a longer `title`.
    const int length = GetWindowTextW(window, title, 512);
    return {title, static_cast<size_t>(length > 0 ? length : 0)};
}

BOOL CALLBACK collect(HWND window, LPARAM state) {
    auto& s = *reinterpret_cast<search*>(state);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((s.processId == 0 || owner == s.processId) && classOf(window) == s.className && (s.title.empty() || titleOf(window) == s.title) &&
        (!s.visibleOnly || IsWindowVisible(window))) {
        s.found.push_back(window);
    }
    // FALSE would end the enumeration at this window.
    return TRUE;
}

}  // namespace

std::vector<HWND> topLevelWindows(DWORD processId, std::wstring_view className, std::wstring_view title,
                                  bool visibleOnly) {
    search s{processId, className, title, visibleOnly, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND waitForTopLevel(DWORD processId, std::wstring_view className, std::wstring_view title, milliseconds timeout) {
    return pollUntil(
        [&]() -> HWND {
            const std::vector<HWND> found = topLevelWindows(processId, className, title, true);
            return found.empty() ? nullptr : found.front();
        },
        timeout);
}

HWND waitForControl(HWND parent, int id, milliseconds timeout) {
    return pollUntil([&] { return GetDlgItem(parent, id); }, timeout);
}

// A hidden window counts as gone, since a program may hide a window and keep its handle for later.
bool waitUntilGone(HWND window, milliseconds timeout) {
    return pollUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout);
}

}  // namespace lumbrel::e2e
