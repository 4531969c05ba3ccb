// UTF-8 decoding, trimming, counting, case mappings and the UTF-8/UTF-16 conversions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ledger/text/unicode.h"
#include "tests/ledger/labelled_cases.h"

namespace lumbrel {
namespace {

// U+FFFD, the character that decoding puts in place of a byte it cannot use.
constexpr char32_t replacement = 0xFFFD;

// Decodes the whole text from a buffer of exactly its size, so that a read past the end of a
// truncated sequence is an AddressSanitizer error rather than a read of the string's NUL.
std::u32string decodeAll(std::string_view text) {
    const std::vector<char> exact(text.begin(), text.end());
    const std::string_view bytes(exact.data(), exact.size());
    std::u32string out;
    // The loop has no increment of its own: nextCodePoint moves i past the bytes it used.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t before = i;
        out += nextCodePoint(bytes, i);
        // Without this check, a decoder that left i in place would keep the test running and the
        // output growing forever.
        if (i <= before) {
            ADD_FAILURE() << "no progress at byte " << before;
            break;
        }
    }
    return out;
}

// An invalid sequence costs one byte at a time: the decoder replaces that byte and tries again at
// the next. So C3 C3 A9 gives one replacement and then U+00E9, and E2 82 before "A" gives two
// replacements without swallowing the letter. Overlong forms and encoded surrogates are treated
// the same way, one replacement per byte.
TEST(Unicode, NextCodePointDecodesValidFormsAndReplacesEachInvalidByte) {
    const char32_t R = replacement;
    // Texts with a NUL pass their length, because a string built from a plain literal would end
    // there. Literals such as "\xE2\x82" "A" are split because a hex escape takes in every hex
    // digit that follows it.
    const labelledCase<std::string, std::u32string> cases[] = {
        {"ASCII and NUL", std::string("a\0z", 3), {U'a', 0, U'z'}},
        {"two bytes, lowest", "\xC2\x80", {0x80}},
        {"two bytes, highest", "\xDF\xBF", {0x7FF}},
        {"three bytes, lowest", "\xE0\xA0\x80", {0x800}},
        {"last before the surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"first after the surrogates", "\xEE\x80\x80", {0xE000}},
        {"U+FFFD itself", "\xEF\xBF\xBD", {0xFFFD}},
        {"four bytes, lowest", "\xF0\x90\x80\x80", {0x10000}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong slash in two bytes", "\xC0\xAF", {R, R}},
        {"overlong in two bytes, C1", "\xC1\xBF", {R, R}},
        {"overlong in three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"overlong U+07FF in three bytes", "\xE0\x9F\xBF", {R, R, R}},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"high surrogate encoded", "\xED\xA0\x80", {R, R, R}},
        {"low surrogate encoded", "\xED\xBF\xBF", {R, R, R}},
        {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead byte F5", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"bytes FE and FF", "\xFE\xFF", {R, R}},
        {"truncated two bytes at the end", "a\xC3", {U'a', R}},
        {"truncated three bytes at the end", "\xE2\x82", {R, R}},
        {"truncated four bytes at the end", "\xF0\x9F\x98", {R, R, R}},
        {"truncated three bytes before ASCII", "\xE2\x82" "A", {R, R, U'A'}},
        {"lead byte followed by a lead byte", "\xC3\xC3\xA9", {R, 0xE9}},
        {"stray continuation byte", "a\x80" "b", {U'a', R, U'b'}},
        {"continuation bytes after a complete sequence", "\xC3\xA9\xA9\xA9", {0xE9, R, R}},
    };
    expectEach(cases, decodeAll);
}

// Every scalar value survives UTF-8 and UTF-16 and back, and takes the shortest UTF-8 form.
TEST(Unicode, EveryScalarValueRoundTrips) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not scalar values and have no valid UTF-8 form; the table above expects
        // their encoded bytes to be replaced.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string utf8;
        appendUtf8(utf8, c);
        // The shortest form has one byte up to 0x7F, two up to 0x7FF, three up to 0xFFFF and four
        // beyond. U+20AC therefore takes three.
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        std::size_t i = 0;
        const char32_t decoded = nextCodePoint(utf8, i);
        const std::u16string utf16 = utf8ToUtf16(utf8);
        // Comparing i with length shows that decoding used the whole sequence. U+0000 is left out
        // of the way back because utf16ToUtf8 stops at a NUL and would return an empty text.
        if (utf8.size() != length || decoded != c || i != length || utf16.size() != (c < 0x10000 ? 1u : 2u) ||
            (c != 0 && utf16ToUtf8(utf16) != utf8)) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(c);
            // Stops at the first failure, since one wrong branch could otherwise report up to a
            // million code points.
            return;
        }
    }
}

// White space is recognised by whole characters, from both ends. U+00A0 is the bytes C2 A0, so a
// lone A0 or C2 at the end must stay. After "Task", E3 80 80 80 is an ideographic space followed
// by a stray 80; the stray byte is the edge, so the space before it stays as well.
TEST(Unicode, TrimWhiteSpaceRemovesWhiteSpaceCharactersOnlyAtTheEdges) {
    const labelledCase<std::string, std::string> cases[] = {
        {"spaces", "  a b  ", "a b"},
        {"empty", "", ""},
        {"only white space", " \t\u00A0\u3000\r\n", ""},
        {"no-break space", "\u00A0Task\u00A0", "Task"},
        {"narrow no-break space", "\u202FTask\u202F", "Task"},
        {"line breaks and controls", "\r\n\t\v\fTask\r\n", "Task"},
        {"next line U+0085", "\u0085Task\u0085", "Task"},
        {"line and paragraph separators", "\u2028Task\u2029", "Task"},
        {"ideographic space", "\u3000\u540D\u524D\u3000", "\u540D\u524D"},
        {"inner white space kept", "a\u00A0\u3000b", "a\u00A0\u3000b"},
        {"zero-width space is not White_Space", "\u200BTask\u200B", "\u200BTask\u200B"},
        {"byte-order mark is not White_Space", "\uFEFFTask", "\uFEFFTask"},
        {"invalid bytes at both edges", "\xFF Task \xFF", "\xFF Task \xFF"},
        {"space before an invalid byte", " \xFF", "\xFF"},
        {"no-break space without its lead byte", "Task\xA0", "Task\xA0"},
        {"no-break space without its last byte", "Task\xC2", "Task\xC2"},
        {"stray byte after an ideographic space", "Task\u3000\x80", "Task\u3000\x80"},
        {"overlong space is not a space", "\xC0\xA0Task", "\xC0\xA0Task"},
        {"four-byte letter before trailing space", "\U0001F600 ", "\U0001F600"},
        {"trailing continuation bytes", "Task \x80\x80\x80\x80\x80", "Task \x80\x80\x80\x80\x80"},
    };
    expectEach(cases, trimWhiteSpace);
}

// Counts what decoding would yield, not bytes: the two-, three- and four-byte characters take 9
// bytes and count as 3, while the truncated E2 82 counts as 2.
TEST(Unicode, CodePointCountCountsCharactersAndEachInvalidByte) {
    const labelledCase<std::string, std::size_t> cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"two, three and four bytes", "\u00E9\u20AC\U0001F600", 3},
        {"NUL counts", std::string("a\0b", 3), 3},
        {"invalid bytes", "\xFF\xFE", 2},
        {"truncated sequence", "\xE2\x82", 2},
        {"surrogate encoded", "\xED\xA0\x80", 3},
    };
    expectEach(cases, codePointCount);
}

// Simple folding turns one code point into one, so the number of characters stays the same though
// the bytes may shrink: U+212A takes three bytes and its "k" one. Both small sigmas end as U+03C3,
// which makes names that differ only there compare equal.
TEST(Unicode, CaseFoldUsesSimpleFoldingOnly) {
    const labelledCase<std::string, std::string> cases[] = {
        {"ASCII", "Write REPORT", "write report"},
        {"Latin-1", "\u00C4\u00D6\u00DC", "\u00E4\u00F6\u00FC"},
        {"Kelvin sign", "\u212A", "k"},
        {"long s", "\u017F", "s"},
        {"sharp s stays (no full folding to ss)", "Stra\u00DFe", "stra\u00DFe"},
        {"capital sharp s", "\u1E9E", "\u00DF"},
        {"capital sigma", "\u03A3", "\u03C3"},
        {"final sigma", "\u03C2", "\u03C3"},
        {"dotted capital I has no simple folding", "\u0130", "\u0130"},
        {"Cherokee small letters fold to capitals", "\uAB70", "\u13A0"},
        {"Deseret, four bytes", "\U00010400", "\U00010428"},
        {"Cyrillic", "\u0417\u0410\u0414\u0410\u0427\u0410", "\u0437\u0430\u0434\u0430\u0447\u0430"},
        {"invalid bytes kept", "A\xFF" "B\xC3", "a\xFF" "b\xC3"},
    };
    expectEach(cases, caseFold);
}

// Folding must keep names apart that only differ in bytes it cannot read.
TEST(Unicode, CaseFoldKeepsDifferentInvalidBytesApart) {
    // Decoding to U+FFFD and encoding again would make both texts the same, so folding has to copy
    // unreadable bytes unchanged.
    EXPECT_NE(caseFold("Task\xFE"), caseFold("Task\xFF"));
    // A raw FF also stays distinct from a real U+FFFD, which is the three bytes EF BF BD.
    EXPECT_NE(caseFold("Task\xFF"), caseFold("Task\uFFFD"));
}

// Lowercasing is not folding. U+0130 becomes "i" here but folding leaves it; final sigma and the
// small Cherokee letter stay here but change under folding. One function cannot stand in for the
// other.
TEST(Unicode, ToLowerSimpleUsesTheSimpleLowercaseMapping) {
    // Each character is mapped without regard to its neighbours, so a capital sigma at the end of
    // a word becomes U+03C3, not the final form U+03C2.
    const labelledCase<std::string, std::string> cases[] = {
        {"a Windows path", "C:\\Users\\\u00C4nne\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json",
         "c:\\users\\\u00E4nne\\appdata\\local\\mirt\\orvane lumbrel\\history.json"},
        {"dotted capital I to plain i", "\u0130", "i"},
        {"capital sigma, never final sigma", "\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C3"},
        {"final sigma stays", "\u03C2", "\u03C2"},
        {"Kelvin sign", "\u212A", "k"},
        {"capital sharp s", "\u1E9E", "\u00DF"},
        {"sharp s stays", "\u00DF", "\u00DF"},
        {"Cherokee small letters stay", "\uAB70", "\uAB70"},
        {"Deseret, four bytes", "\U00010400", "\U00010428"},
        {"invalid bytes kept", "A\xFF", "a\xFF"},
    };
    expectEach(cases, toLowerSimple);
}

// Above U+FFFF a character becomes two units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
// upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
TEST(Unicode, Utf8ToUtf16) {
    // ED A0 BD would decode to the surrogate D83D if it were accepted. It becomes three U+FFFD
    // instead, so malformed UTF-8 cannot put an unpaired surrogate into the result.
    const labelledCase<std::string, std::u16string> cases[] = {
        {"empty", "", u""},
        {"ASCII", "Task", u"Task"},
        {"NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"BMP", "\u00E9\u20AC\uFFFF", {0xE9, 0x20AC, 0xFFFF}},
        {"surrogate pair", "\U0001F600", {0xD83D, 0xDE00}},
        {"U+10000", "\U00010000", {0xD800, 0xDC00}},
        {"U+10FFFF", "\U0010FFFF", {0xDBFF, 0xDFFF}},
        {"invalid byte", "a\xFF" "b", {u'a', 0xFFFD, u'b'}},
        {"truncated at the end", "a\xF0\x9F\x98", {u'a', 0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate encoded in UTF-8", "\xED\xA0\xBD", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    expectEach(cases, utf8ToUtf16);
}

// Unlike the other direction, this one treats NUL as the end of the text, so a text containing NUL
// does not survive the round trip. A high surrogate just before the NUL is still replaced, and the
// low one behind it is not taken as its partner.
TEST(Unicode, Utf16ToUtf8) {
    const labelledCase<std::u16string, std::string> cases[] = {
        {"empty", u"", ""},
        {"BMP", {u'T', 0xE9, 0x20AC}, "T\u00E9\u20AC"},
        {"surrogate pair", {0xD83D, 0xDE00}, "\U0001F600"},
        {"stops at the first NUL", std::u16string(u"ab\0cd", 5), "ab"},
        {"NUL first", std::u16string(u"\0a", 2), ""},
        {"lone high surrogate at the end", {u'a', 0xD83D}, "a\uFFFD"},
        {"high surrogate before a letter", {0xD83D, u'a'}, "\uFFFD" "a"},
        {"high surrogate before NUL", {0xD83D, 0, 0xDE00}, "\uFFFD"},
        {"lone low surrogate", {0xDE00, u'a'}, "\uFFFD" "a"},
        {"pair in the wrong order", {0xDE00, 0xD83D}, "\uFFFD\uFFFD"},
        {"two highs, then a low", {0xD83D, 0xD83D, 0xDE00}, "\uFFFD\U0001F600"},
    };
    expectEach(cases, utf16ToUtf8);
}

}  // namespace
}  // namespace lumbrel
