/*
 * Decodes, trims, counts, case-maps and converts text held as UTF-8. The functions that read UTF-8
 * go through `nextCodePoint`, which moves forward by at least one byte even on bad input, so their
 * loops end. The ones that write UTF-8 use `appendUtf8`, and the white space and case rules come
 * from the generated tables. Nothing here keeps state between calls.
 */
#include "ledger/text/unicode.h"

#include "ledger/text/unicode_tables.h"

namespace lumbrel {

// `i` must be below `s.size()`, as the first byte is read unchecked. For E2 82 AC the lead byte
// gives 2, the next makes it 0x82 and the last 0x20AC, and `i` moves by 3.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only start overlong forms; F5 and up would pass
    // U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1Fu, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0Fu, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07u, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text consumes only its lead byte; the bytes after it
    // are then decoded on their own.
    if (i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isWhiteSpace(char32_t c) {
    return unicodeTables::isWhiteSpace(c);
}

std::string_view trimWhiteSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!isWhiteSpace(nextCodePoint(s, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point (at most four bytes back).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t probe = start;
        const char32_t c = nextCodePoint(s, probe);
        // With a stray 80 after "a", the step back lands on "a", whose decoding ends one byte
        // short of `end`.
        if (probe != end) {
            break;  // an invalid byte: not white space
        }
        if (!isWhiteSpace(c)) {
            break;
        }
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::size_t codePointCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        nextCodePoint(s, i);
    }
    return count;
}

namespace {
// An invalid byte is copied as it is rather than turned into U+FFFD: two names that differ only
// in their invalid bytes must not fold to the same text and count as duplicates.
template <class Map>
std::string mapEach(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t from = i;
        const char32_t c = nextCodePoint(s, i);
        // The length tells the two cases apart: a U+FFFD really present in the text takes three
        // bytes, a decoding failure one.
        if (c == 0xFFFD && i - from == 1) {
            out += s[from];
        } else {
            appendUtf8(out, map(c));
        }
    }
    return out;
}
}  // namespace

std::string caseFold(std::string_view s) {
    return mapEach(s, unicodeTables::simpleFold);
}

std::string toLowerSimple(std::string_view s) {
    return mapEach(s, unicodeTables::simpleLower);
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough room: no UTF-8 sequence gives more UTF-16 units than it has bytes.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = nextCodePoint(s, i);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give D83D and the low ten,
            // 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size() && s[i] != 0; ++i) {
        char32_t c = s[i];
        // A high surrogate counts only with a low one right after it; the pair is then consumed
        // together by the extra `++i`.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace lumbrel
