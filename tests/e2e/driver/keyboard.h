#pragma once
// Keys as the program's message loop receives them: posted to the window with the focus, which
// is how the system delivers typed keys to a thread.

#include <windows.h>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

// The window with the keyboard focus in the thread that owns `window`; null when none has it.
HWND focusOf(HWND window);

// Waits until the focus in `window`'s thread is on `expected`; gives whether it got there.
bool waitForFocus(HWND window, HWND expected, milliseconds timeout = defaultTimeout);

// Posts a key press and release to the window with the focus in `window`'s thread.
bool pressKey(HWND window, UINT virtualKey);

// A left click by the mouse messages a control receives: a button takes the focus on the press.
void mouseClick(HWND control);

}  // namespace lumbrel::e2e
