/*
 * Reads a wizard through its visible descendant windows and picks out texts, a bitmap or a button
 * from them. The list of windows is built anew for each look, so a wait sees the controls of a
 * page that appears while it polls.
 */
#include "tests/install/wizard.h"

#include "tests/e2e/driver/capture.h"
#include "tests/e2e/driver/control_io.h"

namespace lumbrel::install {

namespace {

// EnumChildWindows goes down to grandchildren by itself, and IsWindowVisible is false under a
// hidden parent, so the controls of a hidden page drop out. The callback cannot capture, so the
// vector travels as its LPARAM.
std::vector<HWND> visibleDescendants(HWND wizard) {
    std::vector<HWND> found;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM into) -> BOOL {
            if (IsWindowVisible(child)) {
                reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Class names compare without regard to case, as Windows compares them.
bool hasClass(HWND window, const wchar_t* wanted) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return _wcsicmp(name, wanted) == 0;
}

}  // namespace

std::vector<std::string> visibleTexts(HWND wizard) {
    std::vector<std::string> texts;
    for (HWND child : visibleDescendants(wizard)) {
        if (const auto text = e2e::textOf(child); text && !text->empty()) {
            texts.push_back(*text);
        }
    }
    return texts;
}

bool waitForText(HWND wizard, std::string_view part, milliseconds timeout) {
    return e2e::pollUntil(
        [&] {
            for (const std::string& text : visibleTexts(wizard)) {
                // An empty `part` matches as soon as one text is visible.
                if (text.find(part) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool showsPicture(HWND wizard) {
    for (HWND child : visibleDescendants(wizard)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        // The mask leaves the static control's type alone, so other style flags do not spoil the
        // comparison.
        if (!hasClass(child, L"Static") || (style & SS_TYPEMASK) != SS_BITMAP) {
            continue;
        }
        // STM_GETIMAGE gives the bitmap the control shows, null when it shows none.
        const auto image = e2e::sendWithTimeout(child, STM_GETIMAGE, IMAGE_BITMAP, 0);
        if (!image || *image == 0) {
            continue;
        }
        const lumbrel::result<e2e::image> shown = e2e::captureSettled(child);
        // One pixel in the middle column decides, by an exact match of its colour; a control that
        // fails is passed over and the next one tried.
        if (shown && shown.value().width > 8 && shown.value().at(shown.value().width / 2, 1) == RGB(91, 42, 92)) {
            return true;
        }
    }
    return false;
}

HWND buttonNamed(HWND wizard, std::string_view text) {
    for (HWND child : visibleDescendants(wizard)) {
        // The whole text must match, unlike in waitForText; a control whose text could not be read
        // equals no string.
        if (hasClass(child, L"Button") && e2e::textOf(child) == std::string(text)) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace lumbrel::install
