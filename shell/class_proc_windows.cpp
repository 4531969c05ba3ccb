#include "shell/class_proc_windows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/window.h"

namespace lumbrel {

namespace {

// The class table is process-wide in Win32, so this is too. The handler is found by class rather
// than bound on WM_NCCREATE: windows are created without creation data, and messages such as
// WM_GETMINMAXINFO arrive before WM_NCCREATE. One thread only, so no lock.
std::vector<std::pair<ATOM, messageHandler*>>& bindings() {
    static std::vector<std::pair<ATOM, messageHandler*>> table;
    return table;
}

messageHandler* handlerOf(HWND window) {
    const auto atom = static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
    for (const auto& [bound, handler] : bindings()) {
        if (bound == atom) {
            return handler;
        }
    }
    return nullptr;
}

}  // namespace

void bindClass(ATOM atom, messageHandler* handler) {
    unbindClass(atom);
    bindings().emplace_back(atom, handler);
}

void unbindClass(ATOM atom) {
    std::erase_if(bindings(), [atom](const auto& binding) { return binding.first == atom; });
}

// Nothing may unwind through user32's frames: whatever the handler throws ends here, and the
// message gets the default handling instead.
LRESULT CALLBACK classProc(HWND window, UINT message, WPARAM w, LPARAM l) noexcept {
    try {
        if (messageHandler* handler = handlerOf(window)) {
            return handler->windowProc(reinterpret_cast<handle>(window), message, w, l);
        }
    } catch (...) {
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace lumbrel
