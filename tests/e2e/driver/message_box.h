#pragma once
// The program's message boxes: top-level dialogs ("#32770") of its process. The message is the
// static control with id 0xFFFF; the buttons carry the standard ids.

#include <windows.h>

#include <optional>
#include <string>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

struct messageBox {
    HWND hwnd = nullptr;
    HWND owner = nullptr;  // null for a box without owner window
    std::string caption;
    std::string text;
    bool hasOk = false;
    bool hasYesNo = false;
};

// The first visible box of the process; none once the deadline passed.
std::optional<messageBox> waitForMessageBox(DWORD processId, milliseconds timeout = defaultTimeout);

// Whether the process shows a box right now.
bool showsMessageBox(DWORD processId);

// Presses IDOK, IDYES or IDNO by posting the button's command, and waits until the box is gone.
bool answer(const messageBox& box, int button);

}  // namespace lumbrel::e2e
