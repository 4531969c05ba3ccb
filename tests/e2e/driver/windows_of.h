#pragma once
// Finding a process's windows. A window exists before its controls do, so tests wait for the
// control they need, never just for its parent.

#include <windows.h>

#include <string_view>
#include <vector>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

inline constexpr std::wstring_view messageBoxClass = L"#32770";
inline constexpr std::wstring_view popupMenuClass = L"#32768";

// The top-level windows of the process (0: of every process) with that class, in Z order;
// `visibleOnly` skips hidden ones. An empty `title` matches every title.
std::vector<HWND> topLevelWindows(DWORD processId, std::wstring_view className, std::wstring_view title = {},
                                  bool visibleOnly = false);

// The first visible match, or null once the deadline passed.
HWND waitForTopLevel(DWORD processId, std::wstring_view className, std::wstring_view title = {},
                     milliseconds timeout = defaultTimeout);

// The child window with that id, or null once the deadline passed.
HWND waitForControl(HWND parent, int id, milliseconds timeout = defaultTimeout);

bool waitUntilGone(HWND window, milliseconds timeout = defaultTimeout);

}  // namespace lumbrel::e2e
