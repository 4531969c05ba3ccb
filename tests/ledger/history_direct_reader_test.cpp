// The direct reader must read every sound file itself (otherwise loading silently falls back to
// the slow general reader) and must read it exactly as the general reader does.
#include <gtest/gtest.h>

#include "ledger/history_codec.h"
#include "ledger/history_direct_reader.h"
#include "tests/ledger/history_samples.h"

namespace lumbrel {
namespace {

using namespace std::string_literals;

ledger setUp() {
    ledger l;
    l.Version = 0;
    return l;
}

TEST(HistoryDirectReader, ReadsEverySoundFormAsTheGeneralReaderDoes) {
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"a varied history as written", encodeHistory(samples::varied())},
        {"a fresh ledger", encodeHistory(ledger{})},
        {"white space everywhere", " \t\r\n{ \"Version\" : 1 ,\n \"Tasks\" : [ { \"ID\" : 1 , \"Name\" : \"a\" } ] ,"
                                   " \"History\" : [ null , { } ] , \"Current\" : { \"Kind\" : \"Idle\" } } \n"},
        {"keys in other letter cases and escaped",
         R"({"VERSION":1,"\u0054asks":[{"id":3,"nAmE":"A","WEEKLY":true}],"nexttaskid":4,)"
         R"("current":{"START":"2025-03-04T09:00:00Z","end":"2025-03-04T09:00:01+01:00","taskId":3}})"},
        {"a key that folds beyond ASCII", "{\"Version\":1,\"Tas\xE2\x84\xAAs\":[{}]}"},  // KELVIN SIGN
        {"unknown keys of every shape",
         R"({"Colour":"r\"e\\d","Version":1,"Extra":{"a":[1,{"b":null}],"c":"x","Tasks":5},"Big":-1.5e300,)"
         R"("Deep":[[[[[]]]]],"Tasks":[{"ID":1,"Hue":[true,false],"Name":"A","Note":{}}],"Nil":null,"Huge":1e999})"},
        {"later duplicates win",
         R"({"Version":2,"Tasks":[{"ID":1}],"Tasks":[],"History":[{}],"History":null,"Current":{"App":"a"},)"
         R"("Current":{"Kind":"Away"},"Version":1,"SessionStart":"2025-03-04T09:00:00Z","SessionStart":null})"},
        {"escapes, invalid bytes and lone surrogates in names",
         "{\"Tasks\":[{\"Name\":\"\\u003c\\/\\b\\f\\n\\r\\t\\\"\\\\\\u00fc\\ud83d\\ude00 \\ud800 \\uDC00 "
         "\\ud800\\ud83d\\ude00 \xFF \xE2\x82 \xC3\xA9 \xF0\x9F\x98\x80\"}]}"},
        {"numbers at the limits", R"({"NextTaskID":-0,"Tasks":[{"ID":9223372036854775807},{"ID":-9223372036854775808}]})"},
        {"zeros after the end", std::string("{\"Version\":1}\n\0\0x", 17)},
        {"instants in any offset, fractions past the ninth digit",
         R"({"History":[{"Start":"2025-03-04T09:00:00.1234567899Z","End":"2025-03-04T09:00:00-05:30"}]})"},
    };
    for (const auto& c : cases) {
        ledger direct = setUp();
        ASSERT_TRUE(readHistoryDirect(c.text, direct)) << c.label;
        ledger general = setUp();
        constexpr std::string_view huge = R"(,"Huge":1e999)";
        if (const auto at = c.text.find(huge); at != std::string::npos) {
            // The general reader refuses this one; compare without the unknown key.
            std::string without = c.text;
            without.erase(at, huge.size());
            ASSERT_TRUE(decodeHistoryGeneral(without, general).ok()) << c.label;
        } else {
            ASSERT_TRUE(decodeHistoryGeneral(c.text, general).ok()) << c.label;
        }
        EXPECT_EQ(encodeHistory(direct), encodeHistory(general)) << c.label;
    }
}

TEST(HistoryDirectReader, GivesUpOnEveryProblem) {
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"a byte-order mark", "\xEF\xBB\xBF{}"},
        {"not an object", "[]"},
        {"a second value", "{}{}"},
        {"an unterminated string", R"({"Tasks":[{"Name":"abc)"},
        {"a raw control character", "{\"Tasks\":[{\"Name\":\"a\x01\"}]}"},
        {"an unknown escape", R"({"Tasks":[{"Name":"\x41"}]})"},
        {"a short unicode escape", R"({"Tasks":[{"Name":"\u00f"}]})"},
        {"an invalid byte outside strings", "{\"Version\":1\xFF}"},
        {"a trailing comma", R"({"Version":1,})"},
        {"a missing colon", R"({"Version" 1})"},
        {"a leading zero", R"({"Version":01})"},
        {"a leading zero in an unknown value", R"({"x":01})"},
        {"a fraction without digits", R"({"x":1.})"},
        {"an exponent without digits", R"({"x":1e+})"},
        {"a bare minus", R"({"x":-})"},
        {"a misspelt literal", R"({"x":nul})"},
        {"a fraction in a known field", R"({"Version":1.0})"},
        {"an exponent in a known field", R"({"Version":1e2})"},
        {"just past the signed range", R"({"Version":9223372036854775808})"},
        {"just below the signed range", R"({"Version":-9223372036854775809})"},
        {"past the unsigned range", R"({"Version":184467440737095516160})"},
        {"a string for a number", R"({"Version":"1"})"},
        {"a number for a flag", R"({"Tasks":[{"Weekly":1}]})"},
        {"a number for a name", R"({"Tasks":[{"Name":1}]})"},
        {"an object for the task list", R"({"Tasks":{}})"},
        {"a number as a span", R"({"History":[1]})"},
        {"an array as the open span", R"({"Current":[]})"},
        {"a word as an instant", R"({"SessionStart":"yesterday"})"},
        {"nested 65 levels", R"({"x":)" + std::string(64, '[') + std::string(64, ']') + "}"},
    };
    for (const auto& c : cases) {
        ledger l = setUp();
        EXPECT_FALSE(readHistoryDirect(c.text, l)) << c.label;
        ledger general = setUp();
        EXPECT_FALSE(decodeHistoryGeneral(c.text, general).ok()) << c.label << ": the general reader refuses it too";
    }
    ledger l = setUp();
    EXPECT_TRUE(readHistoryDirect(R"({"x":)" + std::string(63, '[') + std::string(63, ']') + "}", l));
}

}  // namespace
}  // namespace lumbrel
