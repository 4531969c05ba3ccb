#pragma once
#include <string>
#include <string_view>

namespace lumbrel {

// The tooltip as NOTIFYICONDATAW's 128-unit field holds it: at most 127 units, so the NUL always
// fits, and never ending in half a surrogate pair.
std::u16string trayTip(std::string_view text);

}  // namespace lumbrel
