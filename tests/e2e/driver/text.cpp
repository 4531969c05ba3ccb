/*
 * Converts between UTF-8 and UTF-16, and builds error texts and Wine paths on those conversions.
 */
#include "tests/e2e/driver/text.h"

#include <algorithm>

namespace lumbrel::e2e {

std::wstring widen(std::string_view utf8) {
    // The API rejects a length of 0, so empty text returns before the call.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, the second fills. With the length given, no terminator is read
    // or counted: the two bytes of "é" give a size of 1.
    std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), static_cast<int>(out.size()));
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

lumbrel::error systemError(std::string_view what, DWORD code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
    // `buffer`, hence the cast and the LocalFree. For an unknown code the length is 0 and the
    // message stays empty, but the number is still reported.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length ? narrow({buffer, length}) : std::string{};
    LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return lumbrel::error{std::string(what) + ": " + message + " (" + std::to_string(code) + ")",
                          static_cast<int>(code)};
}

std::wstring windowsPath(std::string_view path) {
    std::wstring out = widen(path);
    // "/tmp/a" becomes "Z:\tmp\a"; a relative "a/b" keeps its slashes.
    if (!out.empty() && out.front() == L'/') {
        std::replace(out.begin(), out.end(), L'/', L'\\');
        out.insert(0, L"Z:");
    }
    return out;
}

}  // namespace lumbrel::e2e
