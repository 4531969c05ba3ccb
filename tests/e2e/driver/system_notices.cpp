/*
 * Turns each notice into one sendWithTimeout call and returns its optional unchanged, so a missing
 * answer stays distinct from an answer of 0.
 */
#include "tests/e2e/driver/system_notices.h"

#include "tests/e2e/driver/control_io.h"

namespace lumbrel::e2e {

std::optional<LRESULT> notifyPower(HWND main, WPARAM event) {
    return sendWithTimeout(main, WM_POWERBROADCAST, event);
}

std::optional<LRESULT> notifySession(HWND main, WPARAM event) {
    return sendWithTimeout(main, WM_WTSSESSION_CHANGE, event);
}

std::optional<LRESULT> queryEndSession(HWND main) {
    // ENDSESSION_LOGOFF in lParam marks a log-off; 0 would mean shutdown or restart.
    return sendWithTimeout(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
}

std::optional<LRESULT> endSession(HWND main, bool ending) {
    return sendWithTimeout(main, WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF);
}

}  // namespace lumbrel::e2e
