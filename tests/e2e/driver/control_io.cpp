/*
 * Works controls by window messages. Reads and selections go through sendWithTimeout, whose empty
 * answer the callers turn into a failure, an empty list or "nothing selected". Clicks and commands
 * are posted and return before the target has handled them, so their effect has to be polled for,
 * as setChecked does.
 */
#include "tests/e2e/driver/control_io.h"

#include "tests/e2e/driver/text.h"

namespace lumbrel::e2e {

// The call's own result tells whether the target replied and `answer` holds the reply, so a reply
// of 0 stays distinct from none. SMTO_ABORTIFHUNG gives up early on a target that the system
// already considers hung.
std::optional<LRESULT> sendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       milliseconds timeout) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()),
                             &answer)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

std::optional<std::string> textOf(HWND control) {
    const std::optional<LRESULT> length = sendWithTimeout(control, WM_GETTEXTLENGTH);
    if (!length) {
        return std::nullopt;
    }
    // WM_GETTEXT counts the terminator in the buffer size but not in its reply: for "Save" the
    // buffer has 5 characters, 4 are copied, and the resize below drops the rest.
    std::wstring buffer(static_cast<size_t>(*length) + 1, L'\0');
    const std::optional<LRESULT> copied =
        sendWithTimeout(control, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    if (!copied) {
        return std::nullopt;
    }
    buffer.resize(static_cast<size_t>(*copied));
    return narrow(buffer);
}

bool setText(HWND control, std::string_view text) {
    const std::wstring wide = widen(text);
    return sendWithTimeout(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())).value_or(0) != 0;
}

void click(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

void postCommand(HWND window, int id, int code, HWND control) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

bool isChecked(HWND checkBox) {
    return sendWithTimeout(checkBox, BM_GETCHECK).value_or(BST_UNCHECKED) == BST_CHECKED;
}

bool setChecked(HWND checkBox, bool checked) {
    // A click toggles, so a box already in the wanted state must not get one.
    if (isChecked(checkBox) != checked) {
        click(checkBox);
    }
    return pollUntil([&] { return isChecked(checkBox) == checked; });
}

std::vector<std::string> listRows(HWND listBox) {
    std::vector<std::string> rows;
    // An error count of -1 skips the loop. A row that fails later ends it, and the rows read so
    // far are returned.
    const LRESULT count = sendWithTimeout(listBox, LB_GETCOUNT).value_or(0);
    for (LRESULT row = 0; row < count; ++row) {
        const LRESULT length = sendWithTimeout(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(row)).value_or(LB_ERR);
        if (length == LB_ERR) {
            break;
        }
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT copied = sendWithTimeout(listBox, LB_GETTEXT, static_cast<WPARAM>(row),
                                               reinterpret_cast<LPARAM>(buffer.data()))
                                   .value_or(LB_ERR);
        if (copied == LB_ERR) {
            break;
        }
        buffer.resize(static_cast<size_t>(copied));
        rows.push_back(narrow(buffer));
    }
    return rows;
}

int selectedRow(HWND listBox) {
    return static_cast<int>(sendWithTimeout(listBox, LB_GETCURSEL).value_or(LB_ERR));
}

bool selectRow(HWND listBox, int row) {
    sendWithTimeout(listBox, LB_SETCURSEL, static_cast<WPARAM>(row));
    // Reads the selection back, because LB_SETCURSEL answers LB_ERR for row -1 even when it has
    // cleared the selection.
    return selectedRow(listBox) == row;
}

bool chooseComboRow(HWND comboBox, int row) {
    if (sendWithTimeout(comboBox, CB_SETCURSEL, static_cast<WPARAM>(row)).value_or(CB_ERR) != row) {
        return false;
    }
    // CB_SETCURSEL does not notify the parent by itself, so the notification is posted here.
    postCommand(GetParent(comboBox), GetDlgCtrlID(comboBox), CBN_SELCHANGE, comboBox);
    return true;
}

int comboSelection(HWND comboBox) {
    return static_cast<int>(sendWithTimeout(comboBox, CB_GETCURSEL).value_or(CB_ERR));
}

std::optional<std::string> waitForText(HWND control, std::string_view expected, milliseconds timeout) {
    std::optional<std::string> last;
    pollUntil(
        [&] {
            last = textOf(control);
            // An unanswered read is an empty optional and never equals the expected text, so the
            // poll goes on.
            return last == expected;
        },
        timeout);
    return last;
}

bool waitForVisible(HWND window, bool visible, milliseconds timeout) {
    // IsWindowVisible also looks at the parents: a control in a hidden window counts as hidden.
    return pollUntil([&] { return (IsWindowVisible(window) != FALSE) == visible; }, timeout);
}

bool waitForEnabled(HWND window, bool enabled, milliseconds timeout) {
    return pollUntil([&] { return (IsWindowEnabled(window) != FALSE) == enabled; }, timeout);
}

}  // namespace lumbrel::e2e
