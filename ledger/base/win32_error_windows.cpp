/*
 * Turns Win32 error codes into text and into error values that keep the code. win32Error puts the
 * operation and path in front of what systemMessage returns.
 */
#include "ledger/base/win32_error_windows.h"

#include "ledger/text/unicode.h"

namespace lumbrel {

std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "Win32 error " + std::to_string(code);
    }
    // Only a view into the buffer the system allocated, so the text must be converted before
    // LocalFree.
    std::u16string_view text(reinterpret_cast<const char16_t*>(buffer), length);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
        text.remove_suffix(1);
    }
    std::string message = utf16ToUtf8(text);
    LocalFree(buffer);
    return message;
}

error win32Error(DWORD code, std::string_view operation, std::string_view path) {
    std::string text;
    // Without an operation the path is left out too, and the text is the system's message alone.
    if (!operation.empty()) {
        text.append(operation).append(" ").append(path).append(": ");
    }
    text += systemMessage(code);
    return error{std::move(text), static_cast<int>(code)};
}

}  // namespace lumbrel
