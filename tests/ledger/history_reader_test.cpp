// What the reader accepts, and the exact text each accepted form is written back as.
#include <gtest/gtest.h>

#include "ledger/history/history_codec.h"
#include "tests/ledger/history_samples.h"

namespace lumbrel {
namespace {

using namespace std::string_literals;

// Decodes like load does (into a ledger with Version 0) and writes the result again.
std::string rewritten(std::string_view text) {
    ledger l;
    // A fresh ledger has Version 1, which would hide a version that was not read.
    l.Version = 0;
    // A failure comes back as text that no expected ledger text can equal, so one string
    // comparison checks the reading and shows the error when it differs.
    if (auto failed = decodeHistory(text, l); !failed.ok()) {
        return "decode error: " + failed.error().text;
    }
    return encodeHistory(l);
}

// The full text of a ledger whose only differences from a fresh one are the given members.
std::string ledgerText(std::string_view tasks, std::string_view history = "null", std::string_view current = "null",
                       std::string_view sessionStart = R"("0001-01-01T00:00:00Z")", std::string_view version = "1",
                       std::string_view next = "0") {
    // The arguments are inserted as raw JSON, so a string must bring its own quotes. The order is
    // the writer's, with NextTaskID last, then the closing brace and a line break:
    // ledgerText("[]") begins {"Version":1,"Tasks":[],"History":null. Corrections are left out, as
    // the writer does when there are none.
    return R"({"Version":)"s.append(version) + R"(,"Tasks":)"s.append(tasks) + R"(,"History":)"s.append(history) +
           R"(,"Current":)"s.append(current) + R"(,"SessionStart":)"s.append(sessionStart) +
           R"(,"NextTaskID":)"s.append(next) + "}\n";
}

// A whole file as read, and the whole text it is written back as.
struct rewriteCase {
    const char* label;
    std::string read;
    std::string written;
};

void expectRewritten(std::initializer_list<rewriteCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(rewritten(c.read), c.written) << c.label;
    }
}

std::string taskText(std::string_view name) {
    return R"([{"ID":1,"Name":)"s.append(name) + R"(,"Weekly":false}])";
}

std::string spanText(std::string_view start) {
    // Only Start varies. End stays at 10:00 on 2025-03-04 even when Start is in the year 9999, so
    // these cases also rely on the reader not comparing the two.
    return R"({"Start":)"s.append(start) +
           R"(,"End":"2025-03-04T10:00:00Z","TaskID":0,"TaskName":"","App":"","Kind":"Idle"})";
}

TEST(HistoryReader, WhatTheWriterWroteReadsBackEqualAndIsRewrittenIdentically) {
    const ledger original = samples::varied();
    const std::string text = encodeHistory(original);
    ledger read;
    read.Version = 0;
    ASSERT_TRUE(decodeHistory(text, read).ok());
    // Comparing the ledgers finds a member that the writer leaves out; comparing the texts alone
    // would not, as both would lack it. The second comparison then shows that reading and writing
    // again changes no byte.
    samples::expectSameLedger(read, original);
    EXPECT_EQ(encodeHistory(read), text);
}

TEST(HistoryReader, StringFormsAreReadAndWrittenInTheirDefinedForm) {
    const struct {
        const char* label;
        std::string name;     // as it stands in the file
        // The characters < > & and U+2028 and U+2029 are written as escapes, whether or not they
        // were escaped when read, so both forms end in the same text.
        std::string written;  // as it is written again
    } cases[] = {
        {"escapes of < > & stay escaped", R"("\u003cR\u0026D\u003e")", R"("\u003cR\u0026D\u003e")"},
        {"raw < > & are escaped", R"("<R&D>")", R"("\u003cR\u0026D\u003e")"},
        {"escaped ASCII becomes raw", R"("\u0041\/\u0062")", R"("A/b")"},
        {"escaped non-ASCII becomes UTF-8", R"("B\u00fcro \u65e5")", "\"Büro 日\""},
        {"an escaped surrogate pair becomes UTF-8", R"("\ud83d\ude00")", "\"😀\""},
        {"short escapes stay short", R"("\b\f\n\r\t\"\\")", R"("\b\f\n\r\t\"\\")"},
        {"control escapes in upper case become lower case", R"("\u001F\u000B")", R"("\u001f\u000b")"},
        {"an escaped NUL survives", R"("a\u0000b")", R"("a\u0000b")"},
        {"raw U+2028 is escaped", "\"a\xE2\x80\xA8" "b\"", R"("a\u2028b")"},
        {"escaped U+2029 stays escaped", R"("\u2029")", R"("\u2029")"},
        {"a raw invalid byte reads as U+FFFD", "\"a\xFF" "b\"", "\"a\xEF\xBF\xBD" "b\""},
        {"each invalid byte of a cut sequence", "\"\xE2\x82\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"an invalid byte after a quoted escape", "\"\\\"\xC0\"", "\"\\\"\xEF\xBF\xBD\""},
        {"a lone high surrogate escape", R"("a\ud800b")", "\"a\xEF\xBF\xBD" "b\""},
        {"a lone low surrogate escape", R"("\uDC00")", "\"\xEF\xBF\xBD\""},
        {"a high surrogate before a non-surrogate", R"("\ud800\u0041")", "\"\xEF\xBF\xBD" "A\""},
        {"two high surrogates, then a low one", R"("\ud800\ud83d\ude00")", "\"\xEF\xBF\xBD😀\""},
        {"an escaped backslash before ud800 is text", R"("\\ud800")", R"("\\ud800")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewritten(ledgerText(taskText(c.name))), ledgerText(taskText(c.written))) << c.label;
    }
}

TEST(HistoryReader, InstantFormsAreWrittenInTheirShortestForm) {
    // Fractions are cut after nine digits, not rounded: .1234567899999 becomes .123456789, where
    // rounding would give .12345679. The digits left then lose their trailing zeros, and a
    // fraction of nothing but zeros goes with its point, so .0000000009 ends as whole seconds. An
    // offset is kept as read and not turned into UTC, so 09:00:00-05:30 stays; only +00:00 and
    // -00:00 become Z.
    const struct {
        const char* label;
        const char* read;
        const char* written;
    } cases[] = {
        {"whole seconds", "2025-03-04T09:00:00Z", "2025-03-04T09:00:00Z"},
        {"a zero fraction is dropped", "2025-03-04T09:00:00.000Z", "2025-03-04T09:00:00Z"},
        {"one digit", "2025-03-04T09:00:00.5Z", "2025-03-04T09:00:00.5Z"},
        {"trailing zeros are dropped", "2025-03-04T09:00:00.500000000Z", "2025-03-04T09:00:00.5Z"},
        {"four digits", "2025-03-04T09:00:00.1234Z", "2025-03-04T09:00:00.1234Z"},
        {"nine digits", "2025-03-04T09:00:00.123456789Z", "2025-03-04T09:00:00.123456789Z"},
        {"digits past the ninth are ignored", "2025-03-04T09:00:00.1234567899999Z", "2025-03-04T09:00:00.123456789Z"},
        {"only past the ninth", "2025-03-04T09:00:00.0000000009Z", "2025-03-04T09:00:00Z"},
        {"a zero offset becomes Z", "2025-03-04T09:00:00+00:00", "2025-03-04T09:00:00Z"},
        {"a negative zero offset becomes Z", "2025-03-04T09:00:00-00:00", "2025-03-04T09:00:00Z"},
        {"an offset east", "2025-03-04T09:00:00.25+01:00", "2025-03-04T09:00:00.25+01:00"},
        {"an offset west", "2025-03-04T09:00:00-05:30", "2025-03-04T09:00:00-05:30"},
        {"the zero instant", "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"the last second of the year 9999", "9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
    };
    for (const auto& c : cases) {
        const std::string read = "\""s + c.read + "\"";
        const std::string written = "\""s + c.written + "\"";
        // The same instant stands in a span's Start and in SessionStart, so one text checks both
        // places.
        EXPECT_EQ(rewritten(ledgerText("null", "[" + spanText(read) + "]", "null", read)),
                  ledgerText("null", "[" + spanText(written) + "]", "null", written))
            << c.label;
    }
}

TEST(HistoryReader, MissingAndNullMembersKeepTheirEmptyValue) {
    // This text has version 1, so it fits only the cases that give one. Without a version the
    // result is 0, because rewritten() starts from Version 0, and a null leaves that 0 alone as
    // well.
    const std::string fresh = ledgerText("null");
    const std::string emptyTask = R"([{"ID":0,"Name":"","Weekly":false}])";
    const std::string emptySpan = R"({"Start":"0001-01-01T00:00:00Z","End":"0001-01-01T00:00:00Z","TaskID":0,)"
                                  R"("TaskName":"","App":"","Kind":""})";
    // Empty and null differ for the lists and the open span: [] is written back as [] and null as
    // null, and an open span {} becomes a span with empty members, while null means there is none.
    // Inside a list a null still counts as an element, so [null] gives one empty task or span.
    expectRewritten({
        {"only the version", R"({"Version":1})", fresh},
        {"everything null but the version",
         R"({"Version":1,"Tasks":null,"History":null,"Current":null,"SessionStart":null,"NextTaskID":null})", fresh},
        {"no version at all", "{}", ledgerText("null", "null", "null", R"("0001-01-01T00:00:00Z")", "0")},
        {"a null version", R"({"Version":null})", ledgerText("null", "null", "null", R"("0001-01-01T00:00:00Z")", "0")},
        {"empty lists stay empty arrays", R"({"Version":1,"Tasks":[],"History":[]})", ledgerText("[]", "[]")},
        {"an empty task", R"({"Version":1,"Tasks":[{}]})", ledgerText(emptyTask)},
        {"null task fields", R"({"Version":1,"Tasks":[{"ID":null,"Name":null,"Weekly":null}]})", ledgerText(emptyTask)},
        {"a null element is an empty task", R"({"Version":1,"Tasks":[null]})", ledgerText(emptyTask)},
        {"a null element is an empty span", R"({"Version":1,"History":[null]})", ledgerText("null", "[" + emptySpan + "]")},
        {"an empty open span", R"({"Version":1,"Current":{}})", ledgerText("null", "null", emptySpan)},
        {"null span fields",
         R"({"Version":1,"Current":{"Start":null,"End":null,"TaskID":null,"TaskName":null,"App":null,"Kind":null}})",
         ledgerText("null", "null", emptySpan)},
    });
}

TEST(HistoryReader, KeysMatchInAnyLetterCaseAndUnknownKeysAreIgnored) {
    // A key at another level does not count: Tasks inside Extra is skipped with the rest of that
    // value. Numbers under unknown keys need only a valid form, so 1e999 passes there, whereas the
    // error test below refuses it as the version. Duplicates replace and do not merge: Current
    // with App "a" and Kind Idle, then Current with Kind Away, ends with an empty App. A later
    // null or [] likewise clears what an earlier key set. The last case shows that decoding does
    // not judge the version.
    expectRewritten({
        {"lower-case keys",
         R"({"version":1,"tasks":[{"id":3,"name":"A","weekly":true}],"nextTaskId":3,)"
         R"("current":{"start":"2025-03-04T09:00:00Z","END":"2025-03-04T09:00:01Z","taskid":3,)"
         R"("TASKNAME":"A","app":"x","kind":"Active"},"sessionstart":"2025-03-04T09:00:00Z"})",
         ledgerText(R"([{"ID":3,"Name":"A","Weekly":true}])", "null",
                    R"({"Start":"2025-03-04T09:00:00Z","End":"2025-03-04T09:00:01Z","TaskID":3,)"
                    R"("TaskName":"A","App":"x","Kind":"Active"})",
                    R"("2025-03-04T09:00:00Z")", "1", "3")},
        {"unknown keys with values of every shape",
         R"({"Colour":"red","Version":1,"Extra":{"a":[1,{"b":null}],"c":"x","Tasks":5},"Big":1e300,)"
         R"("Neg":-99999999999999999999,"Deep":[[[[[]]]]],"Tasks":[{"ID":1,"Hue":[true,false],"Name":"A",)"
         R"("Weekly":false,"Note":{}}],"Flag":true,"Nil":null})",
         ledgerText(R"([{"ID":1,"Name":"A","Weekly":false}])")},
        {"numbers beyond a double's range under unknown keys",
         R"({"Version":1,"Huge":1e999,"Tiny":-1E+400,"Small":1e-999,"Long":)" + std::string(400, '7') +
             R"(,"Nested":[{"x":-9e99999},[123456789012345678901234567890e400]],"Tasks":[{"ID":2,"Far":1.5e309}]})",
         ledgerText(R"([{"ID":2,"Name":"","Weekly":false}])")},
        {"unknown keys inside spans",
         R"({"Version":1,"History":[{"Start":"2025-03-04T09:00:00Z","Mood":{"x":[1.5]},"Kind":"Idle"}]})",
         ledgerText("null", R"([{"Start":"2025-03-04T09:00:00Z","End":"0001-01-01T00:00:00Z","TaskID":0,)"
                            R"("TaskName":"","App":"","Kind":"Idle"}])")},
        {"white space around and between tokens",
         " \t\r\n{ \"Version\" : 1 ,\n \"Tasks\" : [ ] } \r\n\t ", ledgerText("[]")},
        {"a later duplicate wins over a list",
         R"({"Version":2,"Tasks":[{"ID":1,"Name":"A","Weekly":false}],"Tasks":[],"History":[],"History":null,)"
         R"("Version":1})",
         ledgerText("[]")},
        {"a later duplicate wins over the open span",
         R"({"Version":1,"Current":{"Kind":"Idle"},"Current":null,"SessionStart":"2025-03-04T09:00:00Z",)"
         R"("SessionStart":null})",
         ledgerText("null")},
        {"a later duplicate replaces the whole open span",
         R"({"Version":1,"Current":{"App":"a","Kind":"Idle"},"Current":{"Kind":"Away"}})",
         ledgerText("null", "null",
                    R"({"Start":"0001-01-01T00:00:00Z","End":"0001-01-01T00:00:00Z","TaskID":0,)"
                    R"("TaskName":"","App":"","Kind":"Away"})")},
        {"numbers at the limits and negative zero",
         R"({"Version":1,"NextTaskID":-0,"Tasks":[{"ID":9223372036854775807},{"ID":-9223372036854775808}]})",
         ledgerText(R"([{"ID":9223372036854775807,"Name":"","Weekly":false},)"
                    R"({"ID":-9223372036854775808,"Name":"","Weekly":false}])")},
        {"any version decodes", R"({"Version":42})",
         ledgerText("null", "null", "null", R"("0001-01-01T00:00:00Z")", "42")},
    });
}

TEST(HistoryReader, CorrectionsAreKeptAsReadAndDroppedWhenThereAreNone) {
    // The second correction is an empty one: it is what the null element in the second case below
    // turns into. As is kept as the text it was, without being matched against known kinds.
    const std::string corrections =
        R"([{"From":"2025-03-04T09:00:00Z","To":"2025-03-04T10:00:00+01:00","As":"A kind yet to come",)"
        R"("TaskID":3,"TaskName":"A\u0026B","Made":"2025-03-05T09:00:00.5Z"},)"
        R"({"From":"0001-01-01T00:00:00Z","To":"0001-01-01T00:00:00Z","As":"","TaskID":0,"TaskName":"",)"
        R"("Made":"0001-01-01T00:00:00Z"}])";
    std::string withCorrections = ledgerText("null");
    // The text ends with a brace and a line break, so size() - 2 is the place of the brace, and
    // the corrections become the last member, after NextTaskID.
    withCorrections.insert(withCorrections.size() - 2, R"(,"Corrections":)" + corrections);
    expectRewritten({
        {"as written", withCorrections, withCorrections},
        {"in other letter cases, with unknown members and a null",
         R"({"Version":1,"corrections":[{"FROM":"2025-03-04T09:00:00Z","to":"2025-03-04T10:00:00+01:00",)"
         R"("Note":[1,{"x":2}],"As":"A kind yet to come","TaskID":3,"TaskName":"A&B",)"
         R"("Made":"2025-03-05T09:00:00.5Z"},null]})",
         withCorrections},
        {"an empty list, and null, are no corrections", R"({"Version":1,"Corrections":[]})", ledgerText("null")},
        {"null", R"({"Version":1,"Corrections":null})", ledgerText("null")},
    });
}

TEST(HistoryReader, ErrorsNameThePlaceAndTheProblem) {
    // A place is a path from the history object, with list positions counted from 0: the second
    // span's start is History[1].Start. The form of a number is judged apart from its size: 1.0
    // and 1e3 are refused although their values are whole, and 9223372036854775808, which is 2^63,
    // has the right form but does not fit.
    const struct {
        const char* label;
        std::string read;
        std::string error;  // our own errors whole; of the JSON reader's, a telling part
    } cases[] = {
        {"empty", "", "unexpected end of input"},
        {"white space only", " \n", "unexpected end of input"},
        {"a byte-order mark", "\xEF\xBB\xBF{\"Version\":1}", "a byte-order mark is not allowed at the start of the history"},
        {"an array", "[]", "the history is not a JSON object"},
        {"a number", "1", "the history is not a JSON object"},
        {"null", "null", "the history is not a JSON object"},
        {"a second value", R"({"Version":1}{})", "expected end of input"},
        {"text after the object", R"({"Version":1} x)", "syntax error"},
        {"a trailing comma", R"({"Version":1,})", "syntax error"},
        {"a leading zero", R"({"Version":01})", "syntax error"},
        {"a plus sign", R"({"Version":+1})", "syntax error"},
        {"NaN", R"({"Version":NaN})", "syntax error"},
        {"a raw control character", "{\"Tasks\":[{\"Name\":\"a\x01\"}]}", "control character"},
        {"a malformed escape", R"({"Tasks":[{"Name":"\u00zz"}]})", "syntax error"},
        {"a string for a number", R"({"Version":"1"})", "Version: expected an integer"},
        {"a boolean for a number", R"({"NextTaskID":true})", "NextTaskID: expected an integer"},
        {"an object for a number", R"({"Version":{}})", "Version: expected an integer"},
        {"a fraction", R"({"Version":1.0})", "Version: expected an integer without fraction or exponent"},
        {"a negative fraction", R"({"Tasks":[{"ID":-1.5}]})",
         "Tasks[0].ID: expected an integer without fraction or exponent"},
        {"an exponent", R"({"NextTaskID":1e3})", "NextTaskID: expected an integer without fraction or exponent"},
        {"a capital exponent", R"({"NextTaskID":1E3})", "NextTaskID: expected an integer without fraction or exponent"},
        {"just past the signed range", R"({"NextTaskID":9223372036854775808})",
         "NextTaskID: the number does not fit in 64 bits"},
        {"past the unsigned range", R"({"Version":18446744073709551616})", "Version: the number does not fit in 64 bits"},
        {"below the signed range", R"({"History":[{"TaskID":-9223372036854775809}]})",
         "History[0].TaskID: the number does not fit in 64 bits"},
        {"an object for the task list", R"({"Tasks":{}})", "Tasks: expected an array or null"},
        {"a string for the span list", R"({"History":"none"})", "History: expected an array or null"},
        {"a number as a task", R"({"Tasks":[{"ID":1},2]})", "Tasks[1]: expected an object"},
        {"an array as a span", R"({"History":[[]]})", "History[0]: expected an object"},
        {"an array as the open span", R"({"Current":[]})", "Current: expected an object or null"},
        {"false as the open span", R"({"Current":false})", "Current: expected an object or null"},
        {"a number as a name", R"({"Tasks":[{"Name":7}]})", "Tasks[0].Name: expected a string"},
        {"an array as a name", R"({"Tasks":[{"Name":[]}]})", "Tasks[0].Name: expected a string"},
        {"a string as Weekly", R"({"Tasks":[{"Weekly":"yes"}]})", "Tasks[0].Weekly: expected true or false"},
        {"a number as Weekly", R"({"Tasks":[{"Weekly":1}]})", "Tasks[0].Weekly: expected true or false"},
        {"a number as an instant", R"({"History":[{},{"Start":5}]})",
         "History[1].Start: expected an RFC 3339 instant string"},
        {"an object as an instant", R"({"SessionStart":{}})", "SessionStart: expected an RFC 3339 instant string"},
        {"a word as an instant", R"({"SessionStart":"yesterday"})", "SessionStart: not an RFC 3339 instant"},
        {"February 30th", R"({"Current":{"End":"2025-02-30T00:00:00Z"}})", "Current.End: not an RFC 3339 instant"},
        {"an instant without zone", R"({"Current":{"Start":"2025-03-04T09:00:00"}})",
         "Current.Start: not an RFC 3339 instant"},
        // Beyond a double's range under a known key: the general reader's own description.
        {"a number too large for a double", R"({"Version":1e999})", "number overflow parsing '1e999'"},
        {"a number as the kind", R"({"Current":{"Kind":1}})", "Current.Kind: expected a string"},
    };
    for (const auto& c : cases) {
        ledger l;
        l.Version = 0;
        const status failed = decodeHistory(c.read, l);
        ASSERT_FALSE(failed.ok()) << c.label;
        // The prefix tells the two sources apart. The JSON reader's syntax errors carry a line, a
        // column and its own wording, so a telling part is enough; the others are matched whole,
        // the overflow of 1e999 among them.
        if (failed.error().text.starts_with("parse error")) {
            EXPECT_NE(failed.error().text.find(c.error), std::string::npos) << c.label << ": " << failed.error().text;
        } else {
            EXPECT_EQ(failed.error().text, c.error) << c.label;
        }
    }
}

TEST(HistoryReader, ReaderErrorsAreItsOwnDescriptionWithoutItsTag) {
    ledger l;
    const status failed = decodeHistory(R"({"Version":1)", l);
    ASSERT_FALSE(failed.ok());
    // The text is 12 characters long, and column 13 is the place after the last one, where the
    // closing brace was expected. The whole text is pinned, so a changed wording in the JSON
    // reader shows here, while the table above looks for parts of it.
    EXPECT_EQ(failed.error().text,
              "parse error at line 1, column 13: syntax error while parsing object - unexpected end of input; "
              "expected '}'");
}

TEST(HistoryReader, EveryCutOfAFullHistoryIsAnError) {
    ledger full = samples::varied();
    full.History.truncate(3);  // every kind of member, and short enough to cut everywhere
    const std::string text = encodeHistory(full);
    // A text cut just after the last brace lacks only the line break and still holds the whole
    // object, so the lengths have to stay below that point. Length 0 is the empty text, an error
    // too.
    const std::size_t lastBrace = text.rfind('}');
    for (std::size_t length = 0; length < lastBrace; ++length) {
        ledger l;
        l.Version = 0;
        EXPECT_FALSE(decodeHistory(std::string_view(text).substr(0, length), l).ok()) << "cut after " << length << " bytes";
    }
}

TEST(HistoryReader, NestingIsBoundedAt64Levels) {
    // The history object is the first level.
    const auto nested = [](int arrays) {
        // The lists stand under an unknown key: 63 of them with the object make 64 levels, the
        // most accepted, and 64 make 65.
        return R"({"Version":1,"Unknown":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    ledger l;
    EXPECT_TRUE(decodeHistory(nested(63), l).ok());
    const status tooDeep = decodeHistory(nested(64), l);
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error().text, "the JSON text is nested deeper than 64 levels");

    const std::string hundredThousand = R"({"Tasks":[{"Name":)" + std::string(100'000, '[');
    // Name is a known key, so the first bracket is already the wrong type and is reported with its
    // place before the depth matters.
    const status deep = decodeHistory(hundredThousand, l);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().text, "Tasks[0].Name: expected a string");
    // Under an unknown key any type is allowed, so here the bound has to stop the reading. None of
    // the brackets is closed, so the error also shows that reading stopped at the bound and did
    // not run on to the end of the text.
    const status deepUnknown = decodeHistory(R"({"x":)" + std::string(100'000, '['), l);
    ASSERT_FALSE(deepUnknown.ok());
    EXPECT_EQ(deepUnknown.error().text, "the JSON text is nested deeper than 64 levels");
}

TEST(HistoryReader, AStringCutOffByTheEndIsNotQuotedWhole) {
    // No quote closes the name, so the unfinished token runs to the end of the text, a million
    // characters that must not go into the error.
    const std::string text = R"({"Tasks":[{"Name":")" + std::string(1'000'000, 'a');
    ledger l;
    const status failed = decodeHistory(text, l);
    ASSERT_FALSE(failed.ok());
    // The failure message is cut as well, to 400 characters, so that a failing check does not
    // print the whole megabyte.
    EXPECT_LT(failed.error().text.size(), 300u) << failed.error().text.substr(0, 400);
    // Shortening must not remove the reason: the missing quote still has to be named.
    EXPECT_NE(failed.error().text.find("missing closing quote"), std::string::npos) << failed.error().text;
}

}  // namespace
}  // namespace lumbrel
