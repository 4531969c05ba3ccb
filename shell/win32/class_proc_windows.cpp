#include "shell/win32/class_proc_windows.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "shell/message_handler.h"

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

// The first exception that escaped a handler, until the message loop throws it again.
std::exception_ptr& escaped() {
    static std::exception_ptr first;
    return first;
}

}  // namespace

void bindClass(ATOM atom, messageHandler* handler) {
    unbindClass(atom);
    bindings().emplace_back(atom, handler);
}

void unbindClass(ATOM atom) {
    std::erase_if(bindings(), [atom](const auto& binding) { return binding.first == atom; });
}

// Nothing may unwind through user32's frames: whatever the handler throws is kept here and thrown
// again by the message loop, where the program saves and ends. The quit message ends every modal
// loop (a message box, the tray menu) on the way there. Meanwhile the message gets the default
// handling, except a close: by default that destroys the window, and with it the main window the
// final save still needs, or leaves the record holding the handle of a destroyed mini timer.
LRESULT CALLBACK classProc(HWND window, UINT message, WPARAM w, LPARAM l) noexcept {
    try {
        if (messageHandler* handler = handlerOf(window)) {
            return handler->windowProc(windowHandle{reinterpret_cast<std::uintptr_t>(window)}, message, w, l);
        }
    } catch (...) {
        if (!escaped()) {
            escaped() = std::current_exception();
        }
        PostQuitMessage(1);
        if (message == WM_CLOSE) {
            return 0;
        }
    }
    return DefWindowProcW(window, message, w, l);
}

void rethrowEscapedException() {
    if (!escaped()) {
        return;
    }
    // The quit message posted with it has done its work; left pending, it would close at once
    // the box that tells the user.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    std::rethrow_exception(std::exchange(escaped(), nullptr));
}

}  // namespace lumbrel
