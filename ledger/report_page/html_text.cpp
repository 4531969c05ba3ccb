/*
 * Turns arbitrary bytes into text that can stand in HTML, and cuts long names to a number of code
 * points. Both functions walk the text with nextCodePoint, which moves the byte index forward.
 */
#include "ledger/report_page/html_text.h"

#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isControl(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string htmlText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Advances i past the code point it read; the loop header has no step of its own.
        const char32_t c = nextCodePoint(utf8, i);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: appendUtf8(out, isControl(c) ? replacementCharacter : c); break;
        }
    }
    return out;
}

std::string shortened(std::string_view utf8, std::size_t limit) {
    if (codePointCount(utf8) <= limit) {
        return std::string(utf8);
    }
    std::size_t end = 0;
    // A limit of 22 keeps 21 code points, leaving one for the ellipsis.
    for (std::size_t kept = 0; kept + 1 < limit && end < utf8.size(); ++kept) {
        nextCodePoint(utf8, end);
    }
    return std::string(utf8.substr(0, end)) + "\xE2\x80\xA6";  // U+2026 HORIZONTAL ELLIPSIS
}

}  // namespace lumbrel
