#include <windows.h>

#include <string>

#include "ledger/history/tracker_presence.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

bool mutexExists(std::string_view historyPath) {
    const std::u16string name = utf8ToUtf16(mutexName(historyPath));
    // SYNCHRONIZE is all that opening asks for. A mutex that exists but may not be opened (another
    // user's tracker on a shared file) answers ERROR_ACCESS_DENIED: it is there all the same.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()));
    if (mutex != nullptr) {
        CloseHandle(mutex);
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

// The path as the tracker spells its own: absolute, with backslashes, "." and ".." resolved.
std::string fullPath(std::string_view path) {
    const std::u16string wide = utf8ToUtf16(path);
    const auto* given = reinterpret_cast<const wchar_t*>(wide.c_str());
    const DWORD needed = GetFullPathNameW(given, 0, nullptr, nullptr);
    if (needed == 0) {
        return std::string(path);
    }
    std::u16string full(needed, u'\0');
    const DWORD written = GetFullPathNameW(given, needed, reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (written == 0 || written >= needed) {
        return std::string(path);
    }
    full.resize(written);
    return utf16ToUtf8(full);
}

}  // namespace

bool trackerRunsOn(std::string_view historyPath) {
    return mutexExists(historyPath) || mutexExists(fullPath(historyPath));
}

}  // namespace lumbrel
