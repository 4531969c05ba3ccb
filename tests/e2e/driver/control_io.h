#pragma once
// Reading and working the program's controls from another process.
//
// Under Wine a SendMessage from another process blocks until the target has handled the message,
// so a click that opens a modal message box would hang the driver until its timeout. Clicks and
// commands are therefore posted, and the tests then wait for what the click causes. Only
// messages that never open a box (reading texts, setting a selection) are sent, with a timeout.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

// The answer, or none when the target did not answer within the timeout (hung or gone).
std::optional<LRESULT> sendWithTimeout(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                       milliseconds timeout = 5s);

// WM_GETTEXT, in UTF-8; none when the control did not answer.
std::optional<std::string> textOf(HWND control);
bool setText(HWND control, std::string_view text);

// A button click as the button itself performs it: the parent gets BN_CLICKED.
void click(HWND button);

// WM_COMMAND as a control's notification carries it: the id and code in wParam, the control in lParam.
void postCommand(HWND window, int id, int code = 0, HWND control = nullptr);

bool isChecked(HWND checkBox);
// Clicks the check box when it is not in the state wanted; gives whether it reached that state.
bool setChecked(HWND checkBox, bool checked);

std::vector<std::string> listRows(HWND listBox);
// LB_ERR (-1) when nothing is selected.
int selectedRow(HWND listBox);
// -1 clears the selection. A list box without LBS_NOTIFY tells its parent nothing.
bool selectRow(HWND listBox, int row);

// Selects the row and tells the parent, as a user's choice does (CBN_SELCHANGE).
bool chooseComboRow(HWND comboBox, int row);
// CB_ERR (-1) when nothing is selected.
int comboSelection(HWND comboBox);

// Waits until the control's text equals `expected`; gives the last text read.
std::optional<std::string> waitForText(HWND control, std::string_view expected, milliseconds timeout = defaultTimeout);

bool waitForVisible(HWND window, bool visible, milliseconds timeout = defaultTimeout);
bool waitForEnabled(HWND window, bool enabled, milliseconds timeout = defaultTimeout);

}  // namespace lumbrel::e2e
