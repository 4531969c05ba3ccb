#pragma once
// Lookups into the tables generated from the Unicode Character Database.

namespace lumbrel::unicodeTables {

bool isWhiteSpace(char32_t c);
char32_t simpleFold(char32_t c);
char32_t simpleLower(char32_t c);

}  // namespace lumbrel::unicodeTables
