#include "companion/terminal_text.h"

#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool printable(std::string_view utf8) {
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // ASCII controls, and any lead byte that might begin a C1 control (C2 80..9F) or an
        // invalid sequence: those take the slow path, which decodes.
        if ((b < 0x20 && b != '\n' && b != '\t') || b >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string terminalText(std::string_view utf8, lineBreaks breaks) {
    if (breaks == lineBreaks::kept && printable(utf8)) {
        return std::string(utf8);
    }
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        const char32_t c = nextCodePoint(utf8, i);
        const bool kept = c == '\t' || (c == '\n' && breaks == lineBreaks::kept);
        if (isControl(c) && !kept) {
            static constexpr char hex[] = "0123456789ABCDEF";
            shown += "\\u00";
            shown += hex[(c >> 4) & 0xF];
            shown += hex[c & 0xF];
        } else if (c == 0xFFFD) {
            appendUtf8(shown, c);  // the replacement for an invalid byte, or the character itself
        } else {
            shown.append(utf8.substr(at, i - at));
        }
    }
    return shown;
}

}  // namespace lumbrel
