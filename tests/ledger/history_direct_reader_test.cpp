// The direct reader must read every sound file itself (otherwise loading silently falls back to
// the slow general reader) and must read it exactly as the general reader does.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ledger/history/history_codec.h"
#include "ledger/history/history_direct_reader.h"
#include "tests/ledger/history_samples.h"
#include "tests/ledger/pieces_source.h"

namespace lumbrel {
namespace {

using namespace std::string_literals;
using testing::piecesSource;

// A fresh ledger but for Version 0, so that a text without a version shows as 0 and not as the 1
// of a fresh one. Both readers start from it, which keeps their results comparable.
ledger setUp() {
    ledger l;
    l.Version = 0;
    return l;
}

struct textCase {
    const char* label;
    std::string text;
};

// Spans naming more tasks and applications than the reader keeps at hand, many of them alike in
// length, ends and middle ("Ta0m0z", "Tb0m0z"), which the reader's lookup alone cannot tell apart.
std::string manyLookAlikeNames() {
    ledger l = samples::varied();
    l.finish();
    // The added spans continue from the last End without a gap, so varied() has to give at least
    // one span.
    instant at = l.History.back().End;
    for (int i = 0; i < 300; ++i) {
        const instant end = at + std::chrono::seconds(3);
        // 7 letters and 5 digits share no factor, so 300 rounds give all 35 pairs: i = 8 gives
        // "Tb0m3z". The names are six bytes long and differ only in the second and the fifth.
        const std::string task = std::string("T") + static_cast<char>('a' + i % 7) + "0m" + static_cast<char>('0' + i % 5) + "z";
        // Every third span takes one of 97 names with a number, i = 99 giving "App 2"; the others
        // share 11 three-letter names from "Xay" to "Xky".
        const std::string app = i % 3 == 0 ? "App " + std::to_string(i % 97) : std::string("X") + static_cast<char>('a' + i % 11) + "y";
        l.History.push_back(entry{at, end, 1 + i % 3, task, app, i % 4 == 0 ? kind::idle : kind::active});
        at = end;
    }
    return encodeHistory(l);
}

// Texts that both readers read.
std::vector<textCase> soundForms() {
    return {
        {"many names, alike where the lookup looks", manyLookAlikeNames()},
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
        {"corrections in every form a reader meets",
         R"({"Version":1,"History":[],"NextTaskID":3,"corrections":[{"FROM":"2025-03-04T09:00:00Z",)"
         R"("To":"2025-03-04T10:00:00+01:00","Note":[1,{"x":null}],"As":"A kind yet to come","TaskID":3,)"
         R"("TaskName":"A\u0026B","Made":"2025-03-05T09:00:00.5Z"},null,{}],"Later":{"Corrections":1}})"},
        {"instants in any offset, fractions past the ninth digit",
         R"({"History":[{"Start":"2025-03-04T09:00:00.1234567899Z","End":"2025-03-04T09:00:00-05:30"}]})"},
    };
}

// Texts that both readers refuse.
std::vector<textCase> problems() {
    // Raw literals hand their backslashes to the reader, while \xFF and \x01 in ordinary ones are
    // single bytes. Of the numbers out of range, 9223372036854775808 is 2^63, one too many for a
    // signed number, and 184467440737095516160 is ten times 2^64, which a sum left to wrap in 64
    // bits would turn into 0. The last text has 64 arrays inside the object, 65 levels, one above
    // the bound.
    return {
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
        {"a number for the corrections", R"({"Corrections":1})"},
        {"a number as a correction", R"({"Corrections":[1]})"},
        {"a word as a correction's instant", R"({"Corrections":[{"Made":"soon"}]})"},
        {"a number for a correction's kind", R"({"Corrections":[{"As":1}]})"},
        {"a number for a flag", R"({"Tasks":[{"Weekly":1}]})"},
        {"a number for a name", R"({"Tasks":[{"Name":1}]})"},
        {"an object for the task list", R"({"Tasks":{}})"},
        {"a number as a span", R"({"History":[1]})"},
        {"an array as the open span", R"({"Current":[]})"},
        {"a word as an instant", R"({"SessionStart":"yesterday"})"},
        {"an empty instant before any other", R"({"History":[{"Start":"","Kind":"Idle"}]})"},
        {"an empty instant after a sound one",
         R"({"History":[{"Start":"2025-03-04T09:00:00Z","End":"2025-03-04T09:00:01Z"},{"Start":""}]})"},
        {"nested 65 levels", R"({"x":)" + std::string(64, '[') + std::string(64, ']') + "}"},
    };
}

TEST(HistoryDirectReader, ReadsEverySoundFormAsTheGeneralReaderDoes) {
    for (const auto& c : soundForms()) {
        ledger direct = setUp();
        ASSERT_TRUE(readHistoryDirect(c.text, direct)) << c.label;
        ledger general = setUp();
        // The search text includes the comma before the key, so that erasing it leaves valid JSON.
        // It has to match the member in soundForms() byte for byte; if it does not, the full text
        // goes to the general reader and is refused.
        constexpr std::string_view huge = R"(,"Huge":1e999)";
        if (const auto at = c.text.find(huge); at != std::string::npos) {
            // The general reader refuses this one; compare without the unknown key.
            std::string without = c.text;
            without.erase(at, huge.size());
            ASSERT_TRUE(decodeHistoryGeneral(without, general).ok()) << c.label;
        } else {
            ASSERT_TRUE(decodeHistoryGeneral(c.text, general).ok()) << c.label;
        }
        // The ledgers are compared through their written text, so a difference counts if
        // encodeHistory writes it.
        EXPECT_EQ(encodeHistory(direct), encodeHistory(general)) << c.label;
    }
}

TEST(HistoryDirectReader, GivesUpOnEveryProblem) {
    for (const auto& c : problems()) {
        ledger l = setUp();
        EXPECT_FALSE(readHistoryDirect(c.text, l)) << c.label;
        // A second ledger, so that nothing the first attempt may have left behind reaches the
        // general reader.
        ledger general = setUp();
        EXPECT_FALSE(decodeHistoryGeneral(c.text, general).ok()) << c.label << ": the general reader refuses it too";
    }
    ledger l = setUp();
    // The other side of the bound: 63 arrays and the object make 64 levels, which is still read.
    EXPECT_TRUE(readHistoryDirect(R"({"x":)" + std::string(63, '[') + std::string(63, ']') + "}", l));
}


// Block sizes that put a block's end at every position in a token: one and two bytes, odd sizes
// that drift across the text, a size beside the room kept for a token, and the real one.
constexpr std::size_t blockSizes[] = {1, 2, 3, 7, 64, 4095, 4097, partBlockSize};

// Strings longer than a block and than the room kept beside it, with escapes and multi-byte
// sequences spread through them, so that they cross many block ends.
std::vector<textCase> longStrings() {
    std::string name;
    // One round adds 52 bytes, so 385 rounds give 20,020. 52 and 7 share no factor, so blocks of 7
    // bytes come to end at every position of the pattern, also inside escapes, surrogate pairs and
    // multi-byte characters.
    while (name.size() < 20'000) {
        name += "plain words \\u00fc\\ud83d\\ude00 \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80 \\\"q\\\" \\\\ \xFF ";
    }
    return {
        {"a long task name", R"({"Version":1,"Tasks":[{"ID":1,"Name":")" + name + R"("}],"NextTaskID":2})"},
        {"a long plain string under an unknown key", R"({"Note":")" + std::string(50'000, 'x') + R"(","Version":1})"},
        {"a long unknown key", R"({")" + name + R"(":[1,-2.5e-3,{"a":"b"}],"Version":1})"},
    };
}

// What the reader makes of `text` in one buffer: the written text of its ledger, or none.
std::optional<std::string> readWhole(std::string_view text) {
    ledger l = setUp();
    // A refusal becomes nullopt, so one comparison of optionals covers both whether a text was
    // read and what came of it.
    if (!readHistoryDirect(text, l)) {
        return std::nullopt;
    }
    return encodeHistory(l);
}

std::optional<std::string> readInBlocks(byteSource& source, std::uint64_t size, std::size_t blockSize) {
    ledger l = setUp();
    // The size is passed apart from the source, which lets a test promise more or fewer bytes than
    // the source holds.
    if (!readHistoryDirect(source, size, l, blockSize)) {
        return std::nullopt;
    }
    return encodeHistory(l);
}

TEST(HistoryDirectReader, ReadsInBlocksOfAnySizeAsInOneBuffer) {
    std::vector<textCase> cases = soundForms();
    // The list is a temporary that lives until the loop ends, so its cases can be moved out
    // instead of copied.
    for (textCase& c : longStrings()) {
        cases.push_back(std::move(c));
    }
    cases.push_back({"a file padded with zeros after its end", encodeHistory(samples::varied()) + std::string(300, '\0')});
    for (const textCase& c : cases) {
        const auto whole = readWhole(c.text);
        // Without this stop two refusals would compare equal, nullopt with nullopt, and the case
        // would pass unread.
        ASSERT_TRUE(whole) << c.label;
        for (const std::size_t blockSize : blockSizes) {
            piecesSource source(c.text, {blockSize});
            EXPECT_EQ(readInBlocks(source, c.text.size(), blockSize), whole) << c.label << ", blocks of " << blockSize;
        }
        // Reads that give fewer bytes than a block, in a drifting pattern.
        piecesSource shortReads(c.text, {1, 5, 2, 61, 3});
        // No piece is longer than 61 bytes, less than the block of 64, so a short read has to be
        // followed by another and not taken for the end.
        EXPECT_EQ(readInBlocks(shortReads, c.text.size(), 64), whole) << c.label << ", short reads";
    }
}

TEST(HistoryDirectReader, GivesUpInBlocksWhereItGivesUpInOneBuffer) {
    for (const textCase& c : problems()) {
        // Small blocks put the faulty token across block ends, where half of it could look sound:
        // 1.0 cut after the 1 must not pass as an integer.
        for (const std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
            piecesSource source(c.text, {blockSize});
            EXPECT_FALSE(readInBlocks(source, c.text.size(), blockSize)) << c.label << ", blocks of " << blockSize;
        }
    }
}

TEST(HistoryDirectReader, GivesUpOnASourceThatIsNotTheWholeFile) {
    const std::string text = encodeHistory(samples::varied());
    // Except in the first case the source gives a whole sound object before anything goes wrong.
    // With the size one byte short only the final line break is left out, and with one byte more
    // the promised byte does not come; both are refused, since the bytes no longer agree with the
    // size at opening. std::string::npos as failAt means that no read fails.
    const struct {
        const char* label;
        std::uint64_t size;        // the file's size as it was opened
        std::size_t failAt;        // bytes given before reads fail
        std::string extra;         // bytes after the text
    } cases[] = {
        {"a read that fails halfway", text.size(), text.size() / 2, ""},
        {"a read that fails at the end", text.size(), text.size(), ""},
        {"a read that fails in the padding after the end", text.size() + 10, text.size() + 5, std::string(10, '\0')},
        {"fewer bytes than the file's size", text.size() + 1, std::string::npos, ""},
        {"more bytes than the file's size", text.size() - 1, std::string::npos, ""},
        {"more bytes after the padding", text.size() + 4, std::string::npos, std::string(8, '\0')},
    };
    for (const auto& c : cases) {
        for (const std::size_t blockSize : {std::size_t{7}, partBlockSize}) {
            piecesSource source(text + c.extra, {blockSize}, c.failAt);
            EXPECT_FALSE(readInBlocks(source, c.size, blockSize)) << c.label << ", blocks of " << blockSize;
        }
    }
}
}  // namespace
}  // namespace lumbrel
