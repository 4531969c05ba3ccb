/*
 * Finds the focus in another thread and posts key and mouse messages. Posting returns before the
 * target reacts, so callers must wait for the effect.
 */
#include "tests/e2e/driver/keyboard.h"

namespace lumbrel::e2e {

HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would see only the calling thread's own focus.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

bool waitForFocus(HWND window, HWND expected, milliseconds timeout) {
    return pollUntil([&] { return focusOf(window) == expected; }, timeout);
}

bool pressKey(HWND window, UINT virtualKey) {
    const HWND focus = focusOf(window);
    if (!focus) {
        return false;
    }
    // lParam: a repeat count of 1 and the key's scan code; the release adds the previous-state
    // and transition bits.
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    // For scan code 0x1E the press carries 0x001E0001 and the release 0xC01E0001, with bits 30 and
    // 31 set.
    return PostMessageW(focus, WM_KEYDOWN, virtualKey, scan | 1) &&
           PostMessageW(focus, WM_KEYUP, virtualKey, scan | 1 | (LPARAM{3} << 30));
}

void mouseClick(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

}  // namespace lumbrel::e2e
