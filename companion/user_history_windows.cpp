#include <windows.h>

#include <cstdlib>

#include "companion/user_history.h"
#include "ledger/history/store.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// The wide environment: the narrow one is in the ANSI code page, which cannot hold every name.
std::string variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? utf16ToUtf8(reinterpret_cast<const char16_t*>(value)) : std::string{};
}

}  // namespace

std::optional<std::string> userHistoryPath() {
    return historyPath(variable(L"LOCALAPPDATA"), variable(L"AppData"));
}

bool accessDenied(const error& e) {
    return e.code == ERROR_ACCESS_DENIED;
}

}  // namespace lumbrel
