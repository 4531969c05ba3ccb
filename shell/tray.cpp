// The notification-area icon, its menu, and quitting.

#include "shell/tray.h"

#include "shell/ids.h"
#include "shell/names.h"
#include "shell/owned_handle.h"
#include "shell/win32_values.h"
#include "shell/window.h"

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

void window::installTray() {
    trayIcon added;
    added.Window = hwnd;
    added.ID = trayIconId;
    added.Flags = win::nifMessageIconTip;
    added.Callback = messages::trayCallback;
    added.Icon = icon;
    added.Tip = trayTip(productName);
    trayAdded = os.notifyIcon(win::nimAdd, added);
}

void window::trayMenu() {
    const handle created = os.createPopupMenu();
    if (created == 0) {
        return;
    }
    // Destroyed last on every way out, after the chosen command has run.
    const ownedHandle menu(created, {&os, &desktop::destroyMenu});
    const auto append = [&](int id, std::u16string_view entryText) {
        os.appendMenu(menu.get(), win::mfString, static_cast<std::uintptr_t>(id), std::u16string(entryText));
    };
    append(ids::openMain, u"Open Lumbrel");
    if (ledger.Current) {
        append(ids::pause, ledger.Current->Kind == kind::paused ? u"Resume" : u"Pause");
        append(ids::stop, u"Stop");
    } else {
        append(ids::startGeneral, u"Start General");
    }
    append(ids::collapse, u"Collapse to Mini Timer");
    append(ids::quit, u"Quit");

    const point at = os.cursorPos();
    // Without the foreground the menu would not close when the user clicks elsewhere.
    os.setForegroundWindow(hwnd);
    const int chosen = os.trackPopupMenu(menu.get(), win::tpmReturnCmdRightButton, at.X, at.Y, hwnd);
    os.postMessage(hwnd, win::wmNull, 0, 0);
    if (chosen != 0) {
        // The ledger may have changed while the menu was open; the command reads it as it is now.
        command(chosen);
    }
}

void window::removeTrayIcon() {
    if (!trayAdded) {
        return;
    }
    trayIcon removal;
    removal.Window = hwnd;
    removal.ID = trayIconId;
    os.notifyIcon(win::nimDelete, removal);
}

void window::quit() {
    // A session begun inside the failure box of the save (the mini timer keeps working) is ended
    // and saved too: the program never ends with a span open in the file.
    do {
        sample(clock.now());
        ledger.finish();
        if (!persist(true)) {
            // Everything stays so that the user can retry; the session stays ended.
            renderTimer();
            return;
        }
    } while (ledger.Current);
    removeTrayIcon();
    if (mini != 0) {
        os.destroyWindow(mini);
    }
    // Its WM_DESTROY posts the quit message that ends the loop.
    os.destroyWindow(hwnd);
}

}  // namespace lumbrel
