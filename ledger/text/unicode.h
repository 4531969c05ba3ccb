#pragma once
// Unicode helpers over UTF-8 text. The property and case tables are generated from the Unicode
// Character Database (tools/gen_unicode_tables.py).

#include <cstddef>
#include <string>
#include <string_view>

namespace lumbrel {

bool isWhiteSpace(char32_t c);  // the White_Space property
// Without leading and trailing White_Space characters.
std::string_view trimWhiteSpace(std::string_view utf8);
// Code points; each invalid byte counts as one.
std::size_t codePointCount(std::string_view utf8);
// Simple case folding (CaseFolding.txt statuses C and S); names equal under it are the same name.
// Invalid bytes are kept as they are, in both mappings.
std::string caseFold(std::string_view utf8);
// Simple lowercase mapping (UnicodeData.txt field 13).
std::string toLowerSimple(std::string_view utf8);

// Decodes one code point at `i` and advances `i`; an invalid byte gives U+FFFD and advances by one.
char32_t nextCodePoint(std::string_view utf8, std::size_t& i);
void appendUtf8(std::string& out, char32_t c);

// Standard conversions; invalid UTF-8 bytes and lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// Stops at the first NUL unit.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace lumbrel
