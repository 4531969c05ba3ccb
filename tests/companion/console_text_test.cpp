// Text for a console arrives in pieces that may end inside a character: the console is given
// whole characters only, and a character cut for good is replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/console_text.h"

namespace lumbrel {
namespace {

TEST(ConsoleText, ACharacterCutBetweenPiecesWaitsForItsOtherBytes) {
    // "Zeit für ✓ 😀": ü is 2 bytes, ✓ 3, 😀 4 (two UTF-16 units).
    const std::string text = "Zeit f\xC3\xBCr \xE2\x9C\x93 \xF0\x9F\x98\x80";
    const std::u16string whole = u"Zeit f\u00FCr \u2713 \U0001F600";
    // Every way of cutting the text in two gives the same UTF-16, and no piece ends in half a character.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        consoleText console;
        std::u16string shown = console.take(text.substr(0, cut));
        for (const char16_t unit : shown) {
            EXPECT_NE(unit, u'\uFFFD');
        }
        shown += console.take(text.substr(cut));
        shown += console.finish();
        EXPECT_EQ(shown, whole);
    }
    // Byte by byte.
    consoleText console;
    std::u16string shown;
    for (const char byte : text) {
        shown += console.take(std::string(1, byte));
    }
    EXPECT_EQ(shown + console.finish(), whole);
}

TEST(ConsoleText, InvalidBytesAndACharacterNeverFinishedAreReplaced) {
    consoleText console;
    EXPECT_EQ(console.take("a\xFF" "b"), u"a\uFFFD" "b");
    EXPECT_EQ(console.take("c\xE2\x9C"), u"c");
    EXPECT_EQ(console.finish(), u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace lumbrel
