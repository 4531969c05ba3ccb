#pragma once
// The thin layer between the tracker's UTF-8 text and the desktop's UTF-16 calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/desktop.h"

namespace lumbrel {

// NUL-terminated UTF-16 for the API: NUL characters removed, invalid UTF-8 as U+FFFD. The
// terminator is the std::u16string's own.
std::u16string wide(std::string_view text);

// A message box captioned with the product's name; gives the button the user chose.
int alert(desktop& os, windowHandle owner, std::string_view text, std::uint32_t flags);

// Opens a folder or web page with its default program; false when the shell refused.
bool shellOpen(desktop& os, std::string_view target);

// The number Windows gives the message registered under `name`; 0 when it refused.
std::uint32_t registerMessage(desktop& os, std::string_view name);

// Enables or disables a control. Windows leaves the keyboard focus on no window when the control
// that has it is disabled, and the keys would then reach nothing in the window: the focus moves
// first to `instead`, which must be enabled by then.
void enableKeepingFocus(desktop& os, windowHandle control, bool enabled, windowHandle instead);

// Whether the window and its parents are visible, as user32 sees it.
bool user32Visible(desktop& os, windowHandle w);

}  // namespace lumbrel
