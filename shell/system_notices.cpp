/*
 * Registers the main window for session and suspend/resume notices, retries the session ones while
 * they stand refused, and gives back on release only what was granted.
 */
#include "shell/system_notices.h"

namespace lumbrel {

void systemNotices::ask(windowHandle window) {
    window_ = window;
    session_ = os_.registerSessionNotification(window);
    power_ = os_.registerSuspendResumeNotification(window);
}

void systemNotices::askAgain() {
    if (window_ && session_ == sessionNotifications::refused) {
        session_ = os_.registerSessionNotification(window_);
    }
}

void systemNotices::release() {
    if (power_) {
        os_.unregisterSuspendResumeNotification(power_);
        power_ = {};
    }
    if (session_ == sessionNotifications::registered) {
        os_.unregisterSessionNotification(window_);
    }
    // Reset, so the destructor's release after an earlier one does nothing.
    session_ = sessionNotifications::unavailable;
    window_ = {};
}

}  // namespace lumbrel
