/*
 * Drives a tracker window through a DPI change from another process, then checks in pixels where
 * its controls ended up. The change is sent synchronously, so once it succeeds the window has
 * handled it and positions can be measured.
 */
#include "tests/e2e/window_dpi.h"

namespace lumbrel::e2e {

::testing::AssertionResult moveToDpi(const process& owner, HWND window, int dpi, const RECT& suggested) {
    void* remote = VirtualAllocEx(owner.handle.get(), nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) {
        return ::testing::AssertionFailure() << "VirtualAllocEx failed: " << GetLastError();
    }
    SIZE_T written = 0;
    const bool put = WriteProcessMemory(owner.handle.get(), remote, &suggested, sizeof suggested, &written) != 0;
    DWORD_PTR answer = 0;
    // A failed write short-circuits the send, so both failures end in the same message below. The
    // DPI goes in both words, for x and y; a window that hangs fails after ten seconds.
    const bool sent = put && SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                                 SMTO_NORMAL, 10'000, &answer) != 0;
    // Freed only after the send, since the handler reads it meanwhile; MEM_RELEASE requires size
    // 0.
    VirtualFreeEx(owner.handle.get(), remote, 0, MEM_RELEASE);
    if (!sent) {
        return ::testing::AssertionFailure() << "the tracker did not take WM_DPICHANGED";
    }
    return ::testing::AssertionSuccess();
}

RECT clientPlace(HWND parent, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // A RECT is mapped as two points, its corners.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

::testing::AssertionResult placedAt(HWND parent, int id, int dpi, int x, int y, int width, int height) {
    const RECT place = clientPlace(parent, GetDlgItem(parent, id));
    // Position and size are rounded separately: at 144 DPI, x 1 and width 1 give right 2 + 2 = 4,
    // whereas scaling 2 gives 3.
    const RECT wanted{scaledTo(x, dpi), scaledTo(y, dpi), scaledTo(x, dpi) + scaledTo(width, dpi),
                      scaledTo(y, dpi) + scaledTo(height, dpi)};
    if (place.left != wanted.left || place.top != wanted.top || place.right != wanted.right ||
        place.bottom != wanted.bottom) {
        return ::testing::AssertionFailure() << "control " << id << " lies at " << place.left << "," << place.top << " "
                                             << place.right - place.left << "x" << place.bottom - place.top
                                             << "; wanted " << wanted.left << "," << wanted.top << " "
                                             << wanted.right - wanted.left << "x" << wanted.bottom - wanted.top;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumbrel::e2e
