// Placeholder until the generated tables land: ASCII only.
#include "ledger/unicode_tables.h"

namespace lumbrel::unicodeTables {

// The non-ASCII spaces count too, such as 0xA0 and 0x3000; only the case functions below stop at
// ASCII.
bool isWhiteSpace(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
// 'A' (65) gives 'a' (97); accented capitals come back unchanged.
char32_t simpleFold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
char32_t simpleLower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace lumbrel::unicodeTables
