#pragma once
// The notices the tracker asks the system for, beyond what every window gets: session lock and
// unlock (wtsapi32.dll) and, on machines with Modern Standby, suspend and resume. Both are
// optional: without them those events pass unnoticed, and tracking goes on.

#include "shell/desktop.h"

namespace lumbrel {

class systemNotices {
public:
    explicit systemNotices(desktop& os) : os_(os) {}
    ~systemNotices() { release(); }
    systemNotices(const systemNotices&) = delete;
    systemNotices& operator=(const systemNotices&) = delete;

    // At start-up, once the main window exists.
    void ask(windowHandle window);
    // On every tick: session notices that were refused are asked for again. At logon the
    // Remote Desktop Services may not be ready yet (RPC_S_INVALID_BINDING), and a refusal kept
    // for the run would let every lock of it go unnoticed.
    void askAgain();
    // When the message loop has ended: gives back what was registered.
    void release();

    bool sessionRegistered() const { return session_ == sessionNotifications::registered; }
    bool suspendResumeRegistered() const { return static_cast<bool>(power_); }

private:
    desktop& os_;
    windowHandle window_;
    sessionNotifications session_ = sessionNotifications::unavailable;
    powerNotifyHandle power_;
};

}  // namespace lumbrel
