/*
 * Finds a process's message box, copies what it shows into a messageBox and answers it by a posted
 * command. The copy does not follow later changes; answer uses only its window handle.
 */
#include "tests/e2e/driver/message_box.h"

#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/windows_of.h"

namespace lumbrel::e2e {
namespace {

constexpr int messageTextId = 0xFFFF;

}  // namespace

std::optional<messageBox> waitForMessageBox(DWORD processId, milliseconds timeout) {
    const HWND hwnd = waitForTopLevel(processId, messageBoxClass, {}, timeout);
    if (!hwnd) {
        return std::nullopt;
    }
    // The dialog exists a moment before its message and buttons do.
    const HWND message = waitForControl(hwnd, messageTextId);
    messageBox box;
    box.hwnd = hwnd;
    box.owner = GetWindow(hwnd, GW_OWNER);
    box.caption = textOf(hwnd).value_or("");
    // A box whose message control never turned up, or did not reply, is still reported, with empty
    // text.
    box.text = message ? textOf(message).value_or("") : "";
    box.hasOk = GetDlgItem(hwnd, IDOK) != nullptr;
    box.hasYesNo = GetDlgItem(hwnd, IDYES) != nullptr && GetDlgItem(hwnd, IDNO) != nullptr;
    return box;
}

bool showsMessageBox(DWORD processId) {
    return !topLevelWindows(processId, messageBoxClass, {}, true).empty();
}

bool answer(const messageBox& box, int button) {
    // Id, BN_CLICKED and button handle are packed as in a real click's notification.
    PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box.hwnd, button)));
    return waitUntilGone(box.hwnd);
}

}  // namespace lumbrel::e2e
