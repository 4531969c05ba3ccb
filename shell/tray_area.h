#pragma once
// The notification-area icon and its menu.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ledger/ledger.h"
#include "shell/desktop.h"
#include "shell/part_access.h"

namespace lumbrel {

// The tooltip as NOTIFYICONDATAW's 128-unit field holds it: at most 127 units, so the NUL always
// fits, and never ending in half a surrogate pair.
std::u16string trayTip(std::string_view text);

class trayArea {
public:
    explicit trayArea(desktop& os) : os_(os) {}

    // Registers the message Explorer broadcasts when the taskbar is created again.
    void listenForTaskbar();
    bool isTaskbarCreated(std::uint32_t message) const { return taskbarCreated_ != 0 && message == taskbarCreated_; }
    // Adds the icon for `owner`; `added` tells whether that last attempt succeeded.
    void install(windowHandle owner, iconHandle icon);
    void remove(windowHandle owner);  // when it was added
    bool added() const { return added_; }
    // Shows the tray menu for the session `l` holds and runs the chosen command, if any, while
    // the menu still exists.
    void menu(windowHandle owner, const ledger& l, const std::function<void(int)>& run);

private:
    desktop& os_;
    bool added_ = false;
    std::uint32_t taskbarCreated_ = 0;

    friend struct testing::partAccess;
};

}  // namespace lumbrel
