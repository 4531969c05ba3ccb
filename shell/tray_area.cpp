// The notification-area icon and its menu.

#include "shell/tray_area.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "ledger/periods.h"

#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/owned_handle.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr std::uint32_t trayIconId = 1;
constexpr std::size_t tipUnits = 128;
constexpr auto usageWindow = std::chrono::hours(24 * 30);

// Hours without a leading zero: "1:12:05", "0:00:42", "27:03:00".
std::string clockText(duration d) {
    const std::int64_t whole = d.count() < 0 ? 0 : d.count() / 1'000'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::u16string trayTip(std::string_view text) {
    std::u16string tip = wide(text);
    // Copying a full 128 units would leave the field without its NUL.
    if (tip.size() > tipUnits - 1) {
        tip.resize(tipUnits - 1);
        if (isHighSurrogate(tip.back())) {
            tip.pop_back();
        }
    }
    return tip;
}

trayState trayStateOf(const ledger& l) {
    if (!l.Current) {
        return trayState::stopped;
    }
    return l.Current->Kind == kind::paused ? trayState::paused : trayState::running;
}

std::string trayTipText(const ledger& l, duration session) {
    if (!l.Current) {
        return std::string(productName) + " \u00B7 Ready";
    }
    const std::string taskName = l.Current->TaskID == 0 ? std::string("General") : std::string(label(*l.Current));
    return std::string(kindText(l.Current->Kind)) + " \u00B7 " + taskName + " \u00B7 " + clockText(session);
}

std::vector<task> mostUsedTasks(const ledger& l, const instant& now, std::size_t count) {
    const spanView spans = l.entries();
    std::vector<std::pair<duration, std::size_t>> used;
    for (std::size_t i = 0; i < l.Tasks.size(); ++i) {
        used.emplace_back(totals(spans, now - usageWindow, now, l.Tasks[i].ID).active, i);
    }
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<task> offered;
    for (std::size_t i = 0; i < used.size() && i < count; ++i) {
        offered.push_back(l.Tasks[used[i].second]);
    }
    return offered;
}

void trayArea::listenForTaskbar() {
    taskbarCreated_ = registerMessage(os_, "TaskbarCreated");
}

void trayArea::install(windowHandle owner, iconHandle icon) {
    trayIcon added;
    added.Window = owner;
    added.ID = trayIconId;
    added.Flags = win::nifMessageIconTip;
    added.Callback = messages::trayCallback;
    // Added again after the taskbar came back, the icon shows what it showed before.
    added.Icon = icon_ ? icon_ : icon;
    added.Tip = icon_ ? tip_ : trayTip(productName);
    added_ = os_.notifyIcon(win::nimAdd, added);
}

void trayArea::show(windowHandle owner, iconHandle icon, std::string_view tip) {
    std::u16string text = trayTip(tip);
    if (icon == icon_ && text == tip_) {
        return;
    }
    icon_ = icon;
    tip_ = std::move(text);
    if (!added_) {
        return;
    }
    trayIcon changed;
    changed.Window = owner;
    changed.ID = trayIconId;
    changed.Flags = win::nifIcon | win::nifTip;
    changed.Icon = icon_;
    changed.Tip = tip_;
    os_.notifyIcon(win::nimModify, changed);
}

void trayArea::remove(windowHandle owner) {
    if (!added_) {
        return;
    }
    trayIcon removal;
    removal.Window = owner;
    removal.ID = trayIconId;
    os_.notifyIcon(win::nimDelete, removal);
    // The render after Quit must not change an icon that is gone.
    added_ = false;
}

void trayArea::menu(windowHandle owner, const ledger& l, const std::vector<task>& tasks,
                    const std::function<void(int)>& run) {
    const menuHandle created = os_.createPopupMenu();
    if (!created) {
        return;
    }
    // Destroyed last on every way out, after the chosen command has run.
    const ownedHandle<menuHandle> menu(created, {&os_, &desktop::destroyMenu});
    const auto append = [&](int id, std::u16string_view entryText) {
        os_.appendMenu(menu.get(), win::mfString, static_cast<std::uintptr_t>(id), std::u16string(entryText));
    };
    append(ids::openMain, u"Open Lumbrel");
    if (!tasks.empty()) {
        os_.appendMenu(menu.get(), win::mfSeparator, 0, u"");
        const std::int64_t running = l.Current ? l.Current->TaskID : -1;
        for (std::size_t i = 0; i < tasks.size() && i < ids::trayTaskCount; ++i) {
            // The running task is ticked; choosing it changes nothing.
            const std::uint32_t flags = win::mfString | (tasks[i].ID == running ? win::mfChecked : 0);
            // Without the doubled ampersand a name's "&" would underline the next letter.
            std::string name;
            for (const char c : tasks[i].Name) {
                name += c == '&' ? std::string("&&") : std::string(1, c);
            }
            os_.appendMenu(menu.get(), flags, static_cast<std::uintptr_t>(ids::trayTaskFirst + static_cast<int>(i)), wide(name));
        }
        os_.appendMenu(menu.get(), win::mfSeparator, 0, u"");
    }
    if (l.Current) {
        append(ids::pause, l.Current->Kind == kind::paused ? u"Resume" : u"Pause");
        append(ids::stop, u"Stop");
    } else {
        append(ids::startGeneral, u"Start General");
    }
    append(ids::correct, u"Correct\u2026");
    append(ids::collapse, u"Collapse to Mini Timer");
    append(ids::quit, u"Quit");

    const point at = os_.cursorPos();
    // Without the foreground the menu would not close when the user clicks elsewhere.
    os_.setForegroundWindow(owner);
    const int chosen = os_.trackPopupMenu(menu.get(), win::tpmReturnCmdRightButton, at.X, at.Y, owner);
    os_.postMessage(owner, win::wmNull, 0, 0);
    if (chosen != 0) {
        // The ledger may have changed while the menu was open; the command reads it as it is now.
        run(chosen);
    }
}

}  // namespace lumbrel
