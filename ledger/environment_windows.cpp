#include <windows.h>

#include "ledger/environment.h"
#include "ledger/unicode.h"

namespace lumbrel {

// Read in UTF-16: the narrow environment is in the ANSI code page, which would mangle a profile
// folder whose name is not ASCII.
std::string environmentVariable(const char* name) {
    const std::u16string wideName = utf8ToUtf16(name);
    const auto* wname = reinterpret_cast<const wchar_t*>(wideName.c_str());
    // The size with the terminating NUL; 0 when the variable is unset.
    DWORD size = GetEnvironmentVariableW(wname, nullptr, 0);
    while (size != 0) {
        std::u16string value(size, u'\0');
        const DWORD written = GetEnvironmentVariableW(wname, reinterpret_cast<wchar_t*>(value.data()), size);
        if (written < size) {
            value.resize(written);
            return utf16ToUtf8(value);
        }
        size = written;  // the variable grew in between: try again with its new size
    }
    return {};
}

}  // namespace lumbrel
