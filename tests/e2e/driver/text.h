#pragma once
// The driver speaks UTF-8 like the rest of the system; Win32 gets UTF-16 at the call.

#include <windows.h>

#include <string>
#include <string_view>

#include "ledger/base/result.h"

namespace lumbrel::e2e {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for a Win32 error code, with the code for the log.
lumbrel::error systemError(std::string_view what, DWORD code = GetLastError());

// A Unix path as Wine sees it (on drive Z:); Windows paths pass unchanged.
std::wstring windowsPath(std::string_view path);

}  // namespace lumbrel::e2e
