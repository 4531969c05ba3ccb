#include "tests/e2e/driver/tray_menu.h"

#include "tests/e2e/driver/windows_of.h"

namespace lumbrel::e2e {
namespace {

void postKey(HWND menu, UINT key) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
}

}  // namespace

HWND openTrayMenu(HWND main, DWORD processId, unsigned callbackMessage, milliseconds timeout) {
    constexpr WPARAM iconId = 1;
    PostMessageW(main, callbackMessage, iconId, WM_RBUTTONUP);
    return waitForTopLevel(processId, popupMenuClass, {}, timeout);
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
