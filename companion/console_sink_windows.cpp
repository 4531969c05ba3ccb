#include "companion/console_sink_windows.h"

#include <algorithm>

namespace lumbrel {

HANDLE consoleOf(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

consoleSink::~consoleSink() {
    (void)put(text_.finish());
}

status consoleSink::write(std::string_view bytes) {
    return put(text_.take(bytes));
}

status consoleSink::put(const std::u16string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    for (std::size_t at = 0; at < text.size();) {
        // Consoles take a limited amount in one call; a few thousand characters are safe.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data() + at), piece, &written, nullptr) ||
            written == 0) {
            return error{"write to the console failed", static_cast<int>(GetLastError())};
        }
        at += written;
    }
    return {};
}

}  // namespace lumbrel
