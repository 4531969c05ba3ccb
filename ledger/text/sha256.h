#pragma once
#include <string>
#include <string_view>

namespace lumbrel {

// 64 lowercase hexadecimal digits of the SHA-256 digest of `bytes`.
std::string sha256Hex(std::string_view bytes);

}  // namespace lumbrel
