// Whatever a history or a path holds, the companion's text for a terminal carries no control
// character that a terminal would obey; JSON and CSV keep the names as they are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "companion/cli.h"
#include "companion/terminal_text.h"
#include "ledger/history/history_codec.h"
#include "tests/companion/command_io.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using testing::fixedClock;
using testing::stringSink;

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct {
        std::string text;
        std::string kept;     // lineBreaks::kept
        std::string escaped;  // lineBreaks::escaped
    } cases[] = {
        {"plain text, \xC3\xA9t\xC3\xA9 \xE2\x9C\x93", "plain text, \xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
         "plain text, \xC3\xA9t\xC3\xA9 \xE2\x9C\x93"},
        {"\x1B[31mred\x1B[0m", "\\u001B[31mred\\u001B[0m", "\\u001B[31mred\\u001B[0m"},
        {"bell\x07", "bell\\u0007", "bell\\u0007"},
        {"a\rb", "a\\u000Db", "a\\u000Db"},
        {"line\nnext", "line\nnext", "line\\u000Anext"},
        {"tab\tkept", "tab\tkept", "tab\tkept"},
        {std::string("nul\0x", 5), "nul\\u0000x", "nul\\u0000x"},
        {"del\x7F", "del\\u007F", "del\\u007F"},
        // U+009B is the eight-bit CSI; U+00A0 beside it is an ordinary character.
        {"csi\xC2\x9B" "2J \xC2\xA0", "csi\\u009B2J \xC2\xA0", "csi\\u009B2J \xC2\xA0"},
        // A lone byte 0x9B (CSI in an eight-bit terminal) and a cut sequence are not UTF-8.
        {"raw\x9B" "2J \xE2\x9C", "raw\xEF\xBF\xBD" "2J \xEF\xBF\xBD\xEF\xBF\xBD",
         "raw\xEF\xBF\xBD" "2J \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalText(c.text, lineBreaks::kept), c.kept) << c.text;
        EXPECT_EQ(terminalText(c.text, lineBreaks::escaped), c.escaped) << c.text;
    }
}

// Tells whether a terminal would act on something in the text: a control character below 0x20
// other than line feed and tab, DEL, or U+009B. Line feeds pass because the companion's own output
// has lines.
bool obeyable(const std::string& text) {
    for (const char byte : text) {
        // Where char is signed, the 0xC3 that begins an é would be -61, below 0x20, and plain
        // accented text would count as a control character.
        const auto b = static_cast<unsigned char>(byte);
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
            return true;
        }
    }
    // U+009B takes two bytes in UTF-8, so the loop over single bytes cannot recognise it.
    return text.find("\xC2\x9B") != std::string::npos;
}

class TerminalOutput : public ::testing::Test {
protected:
    // The sinks are emptied first, so a check sees the text of one command only.
    int run(std::vector<std::string> args) {
        out.text.clear();
        err.text.clear();
        return runCompanion(args, out, err, clock_, systemFiles(), [](std::string_view) { return false; });
    }

    // Comes before history, whose path is made from it.
    testing::tempFolder folder_;
    // Task "\x1B]0;pwned\x07Build" and application "\x1B[2J\x1B[Hmail\r\nfake line\xC2\x9B".
    const std::string task = "\x1B]0;pwned\x07" "Build";
    // The CR LF would let a name start a line of its own in a report, so escaping only the colour
    // and cursor codes would not be enough.
    const std::string app = "\x1B[2J\x1B[Hmail\r\nfake line\xC2\x9B";
    const std::string history = folder_.path("history.json");
    stringSink out;
    stringSink err;

    // Both names go through appendJsonString because JSON does not allow raw control characters
    // inside a string. The history holds one Active span of half an hour under that task and
    // application.
    void SetUp() override {
        std::string taskJson;
        std::string appJson;
        appendJsonString(taskJson, task);
        appendJsonString(appJson, app);
        testing::writeFile(history, R"({"Version":1,"Tasks":[{"ID":1,"Name":)" + taskJson +
                                        R"(,"Weekly":false}],"History":[{"Start":"2025-03-05T09:00:00Z",)"
                                        R"("End":"2025-03-05T09:30:00Z","TaskID":1,"TaskName":)" + taskJson +
                                        R"(,"App":)" + appJson +
                                        R"(,"Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z",)"
                                        R"("NextTaskID":1})"
                                        "\n");
    }

private:
    // Stands still, so the correct commands find the same "now" on every run.
    fixedClock clock_;
    testing::scopedZone utc_{"UTC"};
};

// The names enter by different ways: from the history, as a task to look for, in input and output
// paths, as an option's value and as an unknown option. Some commands fail and some succeed; the
// exit code is not checked, only what is printed.
TEST_F(TerminalOutput, ReportsSummariesAndErrorsShowNamesEscaped) {
    const std::vector<std::vector<std::string>> commands = {
        {"report", "hours", "--at", "2025-03-05T12:00:00Z", history},
        {"report", "apps", "--at", "2025-03-05T12:00:00Z", history},
        {"report", "activity", "--at", "2025-03-05T12:00:00Z", history},
        {"correct", history, "--from", "2025-03-05 09:00", "--to", "2025-03-05 09:10", "--as", "task:" + task},
        {"correct", history, "--from", "2025-03-05 09:00", "--to", "2025-03-05 09:10", "--as", "task:\x1B[1mnone"},
        {"merge", history, history, "--out", folder_.path("merged\x1B[5m.json")},
        {"check", folder_.path("missing\x1B[2J.json")},
        {"report", "hours", "--period", "\x1B[2Jweek", history},
        {"check", history, "--\x07"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        run(args);
        // Silence would pass the next two checks without showing anything.
        EXPECT_FALSE(out.text.empty() && err.text.empty());
        EXPECT_FALSE(obeyable(out.text)) << out.text;
        EXPECT_FALSE(obeyable(err.text)) << err.text;
    }
    // Run again because the sinks hold only the last command of the loop. The checks above would
    // also pass if the names were dropped; this one shows that they are still there in escaped
    // form, line breaks included.
    run({"report", "activity", "--at", "2025-03-05T12:00:00Z", history});
    EXPECT_NE(out.text.find("\\u001B]0;pwned\\u0007Build"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("\\u001B[2J\\u001B[Hmail\\u000D\\u000Afake line\\u009B"), std::string::npos) << out.text;
    run({"check", folder_.path("missing\x1B[2J.json")});
    EXPECT_NE(err.text.find("missing\\u001B[2J.json"), std::string::npos) << err.text;
}

// Output meant for programs must give back the exact name, or a later lookup by that name would
// miss.
TEST_F(TerminalOutput, JsonCsvAndTheHistoryKeepTheNamesAsTheyAre) {
    ASSERT_EQ(run({"report", "apps", "--format", "json", "--at", "2025-03-05T12:00:00Z", history}), 0) << err.text;
    // The JSON text itself carries escapes, so it is parsed before the name is compared.
    EXPECT_EQ(nlohmann::json::parse(out.text)["apps"][0]["name"], app);
    ASSERT_EQ(run({"report", "apps", "--format", "csv", "--at", "2025-03-05T12:00:00Z", history}), 0) << err.text;
    EXPECT_NE(out.text.find(app), std::string::npos);
    ASSERT_EQ(run({"export", "--at", "2025-03-05T12:00:00Z", history}), 0) << err.text;
    EXPECT_NE(out.text.find(task), std::string::npos);
    ASSERT_EQ(run({"normalize", history}), 0) << err.text;
    // The file written in SetUp is already in normal form, so normalising it has to give the same
    // bytes.
    EXPECT_EQ(out.text, testing::readFile(history));
}

}  // namespace
}  // namespace lumbrel
