#pragma once
// Lookups into the tables generated from the Unicode Character Database.

#include <string_view>

namespace lumbrel::unicodeTables {

// The Unicode version of the data the tables were generated from, e.g. "15.0.0".
extern const std::string_view version;

bool isWhiteSpace(char32_t c);
char32_t simpleFold(char32_t c);
char32_t simpleLower(char32_t c);

}  // namespace lumbrel::unicodeTables
