#include "shell/helpers.h"

#include <algorithm>

#include "ledger/text/unicode.h"
#include "shell/names.h"

namespace lumbrel {

std::u16string wide(std::string_view text) {
    // A NUL inside the text would end it early for the API; dropping it keeps the rest.
    std::string withoutNul(text);
    std::erase(withoutNul, '\0');
    return utf8ToUtf16(withoutNul);
}

int alert(desktop& os, windowHandle owner, std::string_view message, std::uint32_t flags) {
    return os.messageBox(owner, wide(message), wide(productName), flags);
}

bool shellOpen(desktop& os, std::string_view target) {
    // ShellExecuteW reports failure as a value of 32 or less.
    return static_cast<std::uintptr_t>(os.shellExecuteOpen(wide(target))) > 32;
}

std::uint32_t registerMessage(desktop& os, std::string_view name) {
    return os.registerWindowMessage(wide(name));
}

bool user32Visible(desktop& os, windowHandle w) {
    return os.isWindowVisible(w);
}

void enableKeepingFocus(desktop& os, windowHandle control, bool enabled, windowHandle instead) {
    if (!enabled && control && instead && os.focusWindow() == control) {
        os.setFocus(instead);
    }
    os.enableWindow(control, enabled);
}

}  // namespace lumbrel
