#pragma once
// Win32 error codes as the user reads them.

#include <windows.h>

#include <string>
#include <string_view>

#include "ledger/base/result.h"

namespace lumbrel {

// The system's message for `code` in the user's language, without its trailing line break.
std::string systemMessage(DWORD code);

// An error carrying `code` whose text is the system's message, after "<operation> <path>: " when
// an operation is named.
error win32Error(DWORD code, std::string_view operation = {}, std::string_view path = {});

}  // namespace lumbrel
