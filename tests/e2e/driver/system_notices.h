#pragma once
// The notices Windows sends a desktop program about power, the session and its end. They are
// sent, not posted, so the test sees the program's answer; none of them opens a message box
// unless a save fails.

#include <windows.h>

#include <optional>

namespace lumbrel::e2e {

// WM_POWERBROADCAST: PBT_APMSUSPEND, PBT_APMRESUMESUSPEND or PBT_APMRESUMEAUTOMATIC.
std::optional<LRESULT> notifyPower(HWND main, WPARAM event);

// WM_WTSSESSION_CHANGE: WTS_SESSION_LOCK or WTS_SESSION_UNLOCK.
std::optional<LRESULT> notifySession(HWND main, WPARAM event);

// WM_QUERYENDSESSION; the answer says whether the session may end.
std::optional<LRESULT> queryEndSession(HWND main);

// WM_ENDSESSION; `ending` is its wParam.
std::optional<LRESULT> endSession(HWND main, bool ending);

}  // namespace lumbrel::e2e
