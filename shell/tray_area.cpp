// The notification-area icon and its menu.

#include "shell/tray_area.h"

#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/owned_handle.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr std::uint32_t trayIconId = 1;
constexpr std::size_t tipUnits = 128;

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

void trayArea::listenForTaskbar() {
    taskbarCreated_ = registerMessage(os_, "TaskbarCreated");
}

void trayArea::install(windowHandle owner, iconHandle icon) {
    trayIcon added;
    added.Window = owner;
    added.ID = trayIconId;
    added.Flags = win::nifMessageIconTip;
    added.Callback = messages::trayCallback;
    added.Icon = icon;
    added.Tip = trayTip(productName);
    added_ = os_.notifyIcon(win::nimAdd, added);
}

void trayArea::remove(windowHandle owner) {
    if (!added_) {
        return;
    }
    trayIcon removal;
    removal.Window = owner;
    removal.ID = trayIconId;
    os_.notifyIcon(win::nimDelete, removal);
}

void trayArea::menu(windowHandle owner, const ledger& l, const std::function<void(int)>& run) {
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
