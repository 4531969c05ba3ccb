#pragma once
// A window moved to a monitor of another scale, as Windows tells a per-monitor-aware program,
// and where its controls then lie.

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/driver/process.h"

namespace lumbrel::e2e {

// 96-DPI units at `dpi`, rounded as the program rounds them.
inline int scaledTo(int units, int dpi) {
    return (units * dpi + 48) / 96;
}

// Sends WM_DPICHANGED as Windows does when `window` reaches a monitor of `dpi`. lParam points at
// the suggested rectangle in the receiver's memory, so the rectangle is put there first.
::testing::AssertionResult moveToDpi(const process& owner, HWND window, int dpi, const RECT& suggested);

// The control's rectangle in its parent's client area.
RECT clientPlace(HWND parent, HWND control);

// Whether the control of `id` in `parent` lies at that box of 96-DPI units scaled to `dpi`.
::testing::AssertionResult placedAt(HWND parent, int id, int dpi, int x, int y, int width, int height);

}  // namespace lumbrel::e2e
