#pragma once
// The notification-area icon's menu. Its items cannot be read from another process (Wine keeps
// menu data private), but the menu window ("#32768") takes posted keys as it takes typed ones.

#include <windows.h>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

// Posts the icon's callback for a right-button release and waits for the menu; null when none opened.
HWND openTrayMenu(HWND main, DWORD processId, unsigned callbackMessage, milliseconds timeout = defaultTimeout);

// Home, then Down `index` times, then Enter: chooses the item at that position, counted from 0.
bool chooseMenuItem(HWND menu, int index);

// Escape: closes the menu without a choice.
bool dismissMenu(HWND menu);

}  // namespace lumbrel::e2e
