#pragma once
// The notification-area icon and its menu.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "shell/desktop.h"
#include "shell/part_access.h"

namespace lumbrel {

// The tooltip as NOTIFYICONDATAW's 128-unit field holds it: at most 127 units, so the NUL always
// fits, and never ending in half a surrogate pair.
std::u16string trayTip(std::string_view text);

// What the icon shows: a span open and not paused, a paused span, or none.
enum class trayState { running, paused, stopped };
trayState trayStateOf(const ledger& l);
// The tooltip: "Active · Write report · 1:12:05" (the open span's kind, its task or "General",
// the session's active time), or the product's name and "Ready" while nothing runs.
std::string trayTipText(const ledger& l, duration session);
// The tasks the tray menu offers, at most `count`: the most active time over the last 30 days
// first, ties and unused tasks in the order of the list.
std::vector<task> mostUsedTasks(const ledger& l, const instant& now, std::size_t count);

class trayArea {
public:
    explicit trayArea(desktop& os) : os_(os) {}

    // Registers the message Explorer broadcasts when the taskbar is created again.
    void listenForTaskbar();
    bool isTaskbarCreated(std::uint32_t message) const { return taskbarCreated_ != 0 && message == taskbarCreated_; }
    // The number registered for "TaskbarCreated"; 0 when the registration failed.
    std::uint32_t taskbarCreatedMessage() const { return taskbarCreated_; }
    // Adds the icon for `owner` with the last icon and tooltip shown, or `icon` and the product's
    // name before any; `added` tells whether that last attempt succeeded.
    void install(windowHandle owner, iconHandle icon);
    // Shows `icon` and `tip` on the added icon; a call that changes neither makes none.
    void show(windowHandle owner, iconHandle icon, std::string_view tip);
    void remove(windowHandle owner);  // when it was added; it then counts as not added
    bool added() const { return added_; }
    // Shows the tray menu for the session `l` holds, with `tasks` to start or switch to, and runs
    // the chosen command, if any, while the menu still exists. A task's entry gives
    // ids::trayTaskFirst plus its place in `tasks`.
    void menu(windowHandle owner, const ledger& l, const std::vector<task>& tasks, const std::function<void(int)>& run);

private:
    desktop& os_;
    bool added_ = false;
    iconHandle icon_;  // what the icon shows, once `show` was called
    std::u16string tip_;
    std::uint32_t taskbarCreated_ = 0;

    friend struct testing::partAccess;
};

}  // namespace lumbrel
