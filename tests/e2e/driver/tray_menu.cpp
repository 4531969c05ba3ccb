#include "tests/e2e/driver/tray_menu.h"

#include <algorithm>

#include "tests/e2e/driver/windows_of.h"

namespace lumbrel::e2e {
namespace {

void postKey(HWND menu, UINT key) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
}

}  // namespace

HWND openTrayMenu(HWND main, DWORD processId, unsigned callbackMessage, milliseconds timeout) {
    // Under Wine without a window manager, the program's SetForegroundWindow before the menu
    // sends the X focus on a round trip; when the main window is hidden, the focus change that
    // comes back can cancel the menu just after it opened, at times before a poll sees it. A
    // cancelled menu runs no command, so the menu is opened again until one stays open.
    constexpr WPARAM iconId = 1;
    constexpr int attempts = 4;
    const auto perAttempt = std::max<milliseconds>(timeout / attempts, 1s);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        PostMessageW(main, callbackMessage, iconId, WM_RBUTTONUP);
        const HWND menu = waitForTopLevel(processId, popupMenuClass, {}, perAttempt);
        if (menu && !pollUntil([&] { return !IsWindowVisible(menu); }, 300ms)) {
            return menu;
        }
    }
    return nullptr;
}

bool chooseMenuItem(HWND menu, int index) {
    postKey(menu, VK_HOME);
    for (int i = 0; i < index; ++i) {
        postKey(menu, VK_DOWN);
    }
    postKey(menu, VK_RETURN);
    return waitUntilGone(menu);
}

bool dismissMenu(HWND menu) {
    postKey(menu, VK_ESCAPE);
    return waitUntilGone(menu);
}

}  // namespace lumbrel::e2e
