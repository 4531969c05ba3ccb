#pragma once
// An installer's wizard as a person sees it: the texts and the picture of its current page, and
// its buttons. The wizard is one dialog whose pages are child dialogs, so every text is read
// from the dialog's whole tree of windows.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/driver/poll.h"

namespace lumbrel::install {

using e2e::milliseconds;

// The wizard's own buttons: the one that goes on (Next, Install, Uninstall, Finish) and Cancel.
inline constexpr int wizardNext = 1;
inline constexpr int wizardCancel = 2;

// The texts of the wizard's visible windows, in UTF-8.
std::vector<std::string> visibleTexts(HWND wizard);

// Waits until one visible text contains `part`; gives whether one did.
bool waitForText(HWND wizard, std::string_view part, milliseconds timeout);

// Whether the current page shows the product's picture (resources/installer.bmp): a visible
// static control holding a bitmap whose top row has the colour of the icon's gradient at its
// top, red 91, green 42, blue 92, as on the screen.
bool showsPicture(HWND wizard);

// The visible button or check box whose text is `text`; null when there is none.
HWND buttonNamed(HWND wizard, std::string_view text);

}  // namespace lumbrel::install
