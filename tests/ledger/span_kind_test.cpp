/*
 * Checks that texts turned into small values come back unchanged. One history text goes through
 * both decoders, and the result is encoded again and compared byte for byte, so a kind has to
 * survive the whole way from file to value to file. Further tests compare the values directly:
 * equal texts share one value and one stored copy, and letter case counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "ledger/history/history_codec.h"
#include "ledger/text/interned_text.h"
#include "ledger/span_kind.h"

namespace lumbrel {
namespace {

// A span's kind and names come back from a file exactly as written, whatever their text: the
// named kinds become their values, any other text keeps a value of its own.
TEST(SpanKind, EveryTextReadIsWrittenBackAsItWas) {
    struct {
        const char* kindText;
        bool named;
    } cases[] = {
        {"Active", true}, {"Idle", true},  {"Away", true},     {"Paused", true},    {"", true},
        {"active", false}, {"Active ", false}, {"Lunch", false}, {"R\\u0026D", false}, {"日本語", false},
    };
    for (const auto& c : cases) {
        // The text is laid out exactly as the encoder writes it, final newline included, since the
        // comparison below is of whole files.
        const std::string file = std::string(R"({"Version":1,"Tasks":null,"History":[{"Start":"2025-03-04T09:00:00Z",)") +
                                 R"("End":"2025-03-04T10:00:00Z","TaskID":0,"TaskName":"","App":"","Kind":")" +
                                 c.kindText +
                                 R"("}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" + "\n";
        ledger direct;
        // Cleared first, so that the 1 in the encoded text can only come from decoding the file.
        direct.Version = 0;
        ASSERT_TRUE(decodeHistory(file, direct).ok()) << c.kindText;
        ledger general;
        general.Version = 0;
        ASSERT_TRUE(decodeHistoryGeneral(file, general).ok()) << c.kindText;
        EXPECT_EQ(encodeHistory(direct), file) << c.kindText;
        EXPECT_EQ(direct.History[0].Kind, general.History[0].Kind) << c.kindText;
        // The named kinds hold the lowest values, up to paused; any other text must get a higher
        // one.
        EXPECT_EQ(static_cast<std::uint32_t>(direct.History[0].Kind) <= static_cast<std::uint32_t>(spanKind::paused),
                  c.named)
            << c.kindText;
    }
}

TEST(SpanKind, SameTextSameValueAndBack) {
    for (const char* text : {"Active", "Paused", "", "Lunch", "lunch"}) {
        const spanKind k = kindOf(std::string(text));
        EXPECT_EQ(kindOf(text), k) << text;
        EXPECT_EQ(kindText(k), text);
    }
    EXPECT_NE(kindOf("Lunch"), kindOf("lunch"));
    EXPECT_EQ(kindOf("Idle"), kind::idle);
}

TEST(InternedText, EqualTextsAreOneTextHoweverMade) {
    const std::string built = std::string("note") + "pad";
    // Joined at run time, so equal data pointers below can't come from two uses of one literal.
    const internedText a(built);
    const internedText b("notepad");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.data(), b.data()) << "one copy of the text";
    EXPECT_FALSE(a == internedText("Notepad"));
    EXPECT_TRUE(internedText() == internedText(""));
    EXPECT_TRUE(internedText().empty());
    EXPECT_EQ(std::string_view(a), "notepad");
}

}  // namespace
}  // namespace lumbrel
