// The exact bytes of the history file.
#include <gtest/gtest.h>

#include "ledger/correction.h"
#include "ledger/history/history_codec.h"
#include "tests/ledger/history_samples.h"

namespace lumbrel {
namespace {

using samples::march4;
using samples::span;

// The line feed needs an ordinary literal of its own, because \n inside a raw string would be a
// backslash and an n.
constexpr std::string_view freshText =
    R"({"Version":1,"Tasks":null,"History":null,"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
    "\n";

TEST(HistoryWriter, FreshLedgerIsTheSixMembersAndALineFeed) {
    EXPECT_EQ(encodeHistory(ledger{}), freshText);
}

// An open span of the task R&D, begun 09:00:00.1234567 at +01:00, last sampled at 09:20:13.
TEST(HistoryWriter, OpenSpanOfRAndD) {
    ledger l;
    l.Tasks.push_back(task{1, "R&D", false});
    // instant::fixed takes seconds in UTC and the offset separately: 8 hours after midnight UTC
    // with an offset of 3600 is written as 09:00 at +01:00.
    const instant start = instant::fixed(march4 + 8 * 3600, 123'456'700, 3600);
    const instant end = instant::fixed(march4 + 8 * 3600 + 20 * 60 + 13, 0, 3600);
    l.Current = span(start, end, 1, "R&D", "notepad", kind::active);
    l.SessionStart = start;
    l.NextTaskID = 1;
    EXPECT_EQ(encodeHistory(l),
              R"({"Version":1,"Tasks":[{"ID":1,"Name":"R\u0026D","Weekly":false}],"History":null,)"
              R"("Current":{"Start":"2025-03-04T09:00:00.1234567+01:00","End":"2025-03-04T09:20:13+01:00",)"
              R"("TaskID":1,"TaskName":"R\u0026D","App":"notepad","Kind":"Active"},)"
              R"("SessionStart":"2025-03-04T09:00:00.1234567+01:00","NextTaskID":1})"
              "\n");
}

TEST(HistoryWriter, StringsFollowTheEscapingTable) {
    // `text` is a std::string because one case begins with a zero byte, at which a C string would
    // end; that case passes its length of 4. Some literals are split after a hex escape, since a
    // following b would otherwise be read as another hex digit.
    const struct {
        const char* label;
        std::string text;
        std::string written;
    } cases[] = {
        {"plain ASCII and slash", "notepad.exe /x", R"("notepad.exe /x")"},
        {"quotation mark and backslash", R"(a"b\c)", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls in lowercase hex", std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        {"DEL stays raw", "\x7f", "\"\x7f\""},
        {"less, greater, ampersand", "<a&b>", R"("\u003ca\u0026b\u003e")"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", R"("a\u2028b\u2029")"},
        {"neighbours of the separators stay raw", "\xE2\x80\xA7\xE2\x80\xAA", "\"\xE2\x80\xA7\xE2\x80\xAA\""},
        {"non-ASCII as UTF-8", "Büro 日本 😀", "\"Büro 日本 😀\""},
        {"U+FFFD itself stays raw", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"a lone invalid byte", "a\xFF" "b", R"("a\ufffdb")"},
        {"a sequence cut short, one escape per byte", "\xE2\x82" "x", R"("\ufffd\ufffdx")"},
        {"an overlong form", "\xC0\xAF", R"("\ufffd\ufffd")"},
        {"an encoded surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"cut off at the end", "ok\xF0\x9F\x98", R"("ok\ufffd\ufffd\ufffd")"},
        {"empty", "", R"("")"},
    };
    for (const auto& c : cases) {
        // Starts with a character already in the buffer, to show that appendJsonString adds to the
        // text and does not replace it.
        std::string out = "x";
        appendJsonString(out, c.text);
        EXPECT_EQ(out, "x" + c.written) << c.label;
    }
}

TEST(HistoryWriter, InstantsFollowTheirZoneAndTrimTheirFraction) {
    // For an offset of 3617 seconds the 17 seconds leave the clock time as well as the zone:
    // 01:00:00+01:00 is still midnight UTC. Writing 01:00:17 with +01:00 would name a moment 17
    // seconds later.
    const struct {
        const char* label;
        instant at;
        const char* written;
    } cases[] = {
        {"the zero instant", instant::zero(), "0001-01-01T00:00:00Z"},
        {"no fraction, UTC", instant::utc(march4), "2025-03-04T00:00:00Z"},
        {"one digit", instant::utc(march4, 500'000'000), "2025-03-04T00:00:00.5Z"},
        {"two digits", instant::utc(march4, 120'000'000), "2025-03-04T00:00:00.12Z"},
        {"seven digits", instant::utc(march4, 123'456'700), "2025-03-04T00:00:00.1234567Z"},
        {"nine digits", instant::utc(march4, 123'456'789), "2025-03-04T00:00:00.123456789Z"},
        {"one nanosecond", instant::utc(march4, 1), "2025-03-04T00:00:00.000000001Z"},
        {"just before the next second", instant::utc(march4, 999'999'999), "2025-03-04T00:00:00.999999999Z"},
        {"east of UTC", instant::fixed(march4, 0, 3600), "2025-03-04T01:00:00+01:00"},
        {"west with half an hour", instant::fixed(march4, 0, -(5 * 3600 + 1800)), "2025-03-03T18:30:00-05:30"},
        {"less than an hour west", instant::fixed(march4, 0, -1800), "2025-03-03T23:30:00-00:30"},
        {"an offset with seconds is cut to whole minutes, naming the same moment", instant::fixed(march4, 0, 3600 + 17),
         "2025-03-04T01:00:00+01:00"},
        {"the year 0", instant::utc(-62167219200), "0000-01-01T00:00:00Z"},
        {"past the year 9999", instant::utc(253402300800, 10), "10000-01-01T00:00:00.00000001Z"},
        {"fourteen hours east", instant::fixed(march4, 250'000'000, 14 * 3600), "2025-03-04T14:00:00.25+14:00"},
    };
    for (const auto& c : cases) {
        ledger l;
        l.SessionStart = c.at;
        const std::string text = encodeHistory(l);
        // The key that follows is part of the expected text, so the value must end exactly where
        // `written` ends; a fraction with trailing zeros would not match.
        const std::string expected = std::string(R"("SessionStart":")") + c.written + R"(","NextTaskID")";
        EXPECT_NE(text.find(expected), std::string::npos) << c.label << ": " << text;
    }
}

TEST(HistoryWriter, EmptyListsAreNullUntilTheyHeldSomething) {
    ledger l;
    EXPECT_NE(encodeHistory(l).find(R"("Tasks":null,"History":null,)"), std::string::npos);

    // The flag is set by hand to stand for a file that held [], which must not turn into null when
    // it is written again.
    l.Tasks.everHeld = true;  // read as []
    l.History.everHeld = true;
    EXPECT_NE(encodeHistory(l).find(R"("Tasks":[],"History":[],)"), std::string::npos);

    ledger emptied;
    // The first task added to a fresh ledger gets id 1, which the next line removes. Tasks has
    // then held something and is written as [], while History never did and stays null.
    ASSERT_TRUE(emptied.addTask("Once", false).ok());
    ASSERT_TRUE(emptied.removeTask(1));
    EXPECT_NE(encodeHistory(emptied).find(R"("Tasks":[],"History":null,)"), std::string::npos);
}

// The ids run 2, 1 to show that the encoder keeps the order of the list and does not sort.
// NextTaskID is written as the 0 it holds, although both ids are higher: raising it belongs to
// loading, not to encoding.
TEST(HistoryWriter, ElementsAreSeparatedByCommasInListOrder) {
    ledger l;
    l.Tasks.push_back(task{2, "B", true});
    l.Tasks.push_back(task{1, "A", false});
    l.History.push_back(span(instant::utc(march4), instant::utc(march4 + 1), 0, "", "x", kind::active));
    l.History.push_back(span(instant::utc(march4 + 1), instant::utc(march4 + 2), 0, "", "", kind::idle));
    EXPECT_EQ(encodeHistory(l),
              R"({"Version":1,"Tasks":[{"ID":2,"Name":"B","Weekly":true},{"ID":1,"Name":"A","Weekly":false}],)"
              R"("History":[{"Start":"2025-03-04T00:00:00Z","End":"2025-03-04T00:00:01Z","TaskID":0,)"
              R"("TaskName":"","App":"x","Kind":"Active"},{"Start":"2025-03-04T00:00:01Z",)"
              R"("End":"2025-03-04T00:00:02Z","TaskID":0,"TaskName":"","App":"","Kind":"Idle"}],)"
              R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
              "\n");
}

TEST(HistoryWriter, CorrectionsComeLastAndOnlyWhileThereIsOne) {
    // 09:00 [Active Write x) 10:00, of which 09:30-09:45 given to Plan at 12:00 (+01:00).
    ledger l;
    l.Tasks.push_back(task{1, "Write", false});
    l.Tasks.push_back(task{2, "P<l>an", false});
    l.NextTaskID = 2;
    l.History.push_back(span(instant::utc(march4 + 9 * 3600), instant::utc(march4 + 10 * 3600), 1, "Write", "x",
                             kind::active));
    // Taken before the correction, so that the last check can compare the whole text after the
    // undo, including that the Corrections member is gone again.
    const std::string before = encodeHistory(l);
    // The correction names only task id 2; the name in the expected text comes from the ledger's
    // own task and is escaped like other strings. The time it was made, 11:00:00.5 in UTC with an
    // offset of 3600, is written as 12:00:00.5+01:00.
    const auto undo = correct(l, instant::utc(march4 + 9 * 3600 + 1800), instant::utc(march4 + 9 * 3600 + 2700),
                              {correctAs::task, 2}, instant::fixed(march4 + 11 * 3600, 500'000'000, 3600));
    ASSERT_TRUE(undo);
    const std::string text = encodeHistory(l);
    EXPECT_EQ(text.substr(text.find(R"(,"NextTaskID")")),
              R"(,"NextTaskID":2,"Corrections":[{"From":"2025-03-04T09:30:00Z","To":"2025-03-04T09:45:00Z",)"
              R"("As":"Task","TaskID":2,"TaskName":"P\u003cl\u003ean","Made":"2025-03-04T12:00:00.5+01:00"}]})"
              "\n");
    // Undone, the file is as it was before, byte for byte.
    undoCorrection(l, undo.value());
    EXPECT_EQ(encodeHistory(l), before);
}

// Uses the smallest and the largest 64-bit values, which a number passed through a double would
// not keep digit for digit, and a negative Version.
TEST(HistoryWriter, NumbersAreWrittenInFull) {
    ledger l;
    l.Version = -1;
    l.NextTaskID = std::numeric_limits<std::int64_t>::max();
    l.Tasks.push_back(task{std::numeric_limits<std::int64_t>::min(), "x", false});
    const std::string text = encodeHistory(l);
    EXPECT_TRUE(text.starts_with(R"({"Version":-1,"Tasks":[{"ID":-9223372036854775808,)")) << text;
    EXPECT_TRUE(text.ends_with(R"("NextTaskID":9223372036854775807})" "\n")) << text;
}

// The encoder keeps the text of closed spans; whatever happens between two calls, its text must
// be the one a fresh encoding gives.
TEST(HistoryEncoder, MatchesAFreshEncodingAfterEveryChange) {
    // One encoder serves all the steps, so each step also tests what it kept from the step before.
    // Reordering or removing steps changes which transitions are covered.
    ledger l;
    historyEncoder encoder;
    // encodeHistory has no earlier call to build on and serves as the reference; the two texts
    // must be equal byte for byte.
    const auto expectFresh = [&](const char* step) { EXPECT_EQ(encoder.encode(l), encodeHistory(l)) << step; };

    expectFresh("fresh ledger");
    l.start(instant::utc(march4), task{}, "a.exe");
    expectFresh("open span only");
    // Closes the span of a.exe into the history, so the list goes from null to its first element.
    l.switchTo(instant::utc(march4 + 10), kind::active, "b.exe");
    expectFresh("first closed span");
    // The encoder runs only after i == 2 and after the loop, so several spans close between two
    // calls and have to be added together.
    for (int i = 0; i < 5; ++i) {
        l.switchTo(instant::utc(march4 + 20 + i), i % 2 ? kind::idle : kind::away, "");
        if (i == 2) {
            expectFresh("spans closed between saves");
        }
    }
    expectFresh("several spans at once");
    // No span is closed here. Only the end of the open span moves, so text kept for the open span
    // would be out of date.
    l.Current->End = instant::utc(march4 + 99);
    expectFresh("the open span moved on");
    ASSERT_TRUE(l.addTask("Later", true).ok());
    l.finish();
    expectFresh("session finished, task added");
    // A second call without a change must give the same text and not add the closed spans again.
    expectFresh("nothing changed");
    l.switchTo(instant::utc(march4 + 100), kind::active, "c.exe");
    l.finish();
    // The tasks stand before the history in the file, so the history moves to an earlier position
    // just as it gains a span. Kept text tied to its old position would end up in the wrong place.
    ASSERT_TRUE(l.removeTask(l.Tasks[0].ID));
    expectFresh("a span closed while the task before it was removed");
    // The opposite case: the longer list of tasks pushes an unchanged history further back.
    ASSERT_TRUE(l.addTask("A much longer name than the one before it", false).ok());
    expectFresh("a longer list of tasks");
}

TEST(HistoryEncoder, AShorterHistoryStartsAfresh) {
    historyEncoder encoder;
    ledger longer = samples::varied();
    // The result is not used; the call only leaves the encoder holding the text of 40 closed
    // spans.
    encoder.encode(longer);

    ledger shorter;
    shorter.History.push_back(span(instant::utc(march4), instant::utc(march4 + 5), 0, "", "other", kind::active));
    // With one span against the 40 before, the kept text belongs to another history, and none of
    // it may show up in this one.
    EXPECT_EQ(encoder.encode(shorter), encodeHistory(shorter));
    // Grows the shorter ledger by one span, to show that adding to the kept text works again after
    // the fresh start.
    shorter.History.push_back(span(instant::utc(march4 + 5), instant::utc(march4 + 6), 0, "", "", kind::idle));
    EXPECT_EQ(encoder.encode(shorter), encodeHistory(shorter));

    ledger none;
    EXPECT_EQ(encoder.encode(none), encodeHistory(none));
    // Goes from no spans back to 40 in one call, so the encoder has to build the whole history
    // again after the empty ledger.
    EXPECT_EQ(encoder.encode(longer), encodeHistory(longer));
}

}  // namespace
}  // namespace lumbrel
