// `lumbrel correct` on real files: the file changed in place, the copy kept beside it, and every
// refusal leaving the file exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "companion/cli.h"
#include "companion/correct_command.h"
#include "ledger/history/store.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/temp_folder.h"
#include "tests/companion/command_io.h"

namespace lumbrel {
namespace {

using testing::fixedClock;
using testing::stringSink;

// 09:00          09:45      10:00               10:30
// [Active Inbox mail)[Idle Inbox)[Active General code)
const std::string threeSpans =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false},{"ID":2,"Name":"Write report","Weekly":false}],)"
    R"("History":[)"
    R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:45:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
    R"({"Start":"2025-03-05T09:45:00Z","End":"2025-03-05T10:00:00Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"},)"
    R"({"Start":"2025-03-05T10:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":2})"
    "\n";

class CorrectCommand : public ::testing::Test {
protected:
    testing::tempFolder folder_;
    const std::string path = folder_.path("history.json");

    void SetUp() override { testing::writeFile(path, threeSpans); }

    int run(std::vector<std::string> args, bool (*running)(std::string_view) = [](std::string_view) { return false; }) {
        out.text.clear();
        err.text.clear();
        return runCompanion(args, out, err, clock_, systemFiles(), running);
    }

    std::set<std::string> backups() const { return testing::namesIn(folder_.path("Backups")); }
    std::string backup(const std::string& name) const { return testing::readFile(folder_.path("Backups/" + name)); }

    stringSink out;
    stringSink err;

private:
    fixedClock clock_;
    testing::scopedZone utc_{"UTC"};
};

TEST_F(CorrectCommand, ChangesTheFileInPlaceAfterKeepingItAsItStood) {
    ASSERT_EQ(run({"correct", path, "--from", "2025-03-05 09:30", "--to", "2025-03-05 10:15:00", "--as",
                   "task: write REPORT "}),
              0)
        << err.text;
    EXPECT_EQ(out.text,
              "0:30:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Write report.\n"
              "The history as it stood is kept in " +
                  folder_.path("Backups/history 2025-03-05 120000.json") + "\n");
    EXPECT_EQ(err.text, "");
    // 09:00     09:30        09:45         10:00         10:15      10:30
    // [Inbox mail)[Report mail)[Report, none)[Report code)[General code)
    const std::string expected =
        R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false},{"ID":2,"Name":"Write report","Weekly":false}],)"
        R"("History":[)"
        R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
        R"({"Start":"2025-03-05T09:30:00Z","End":"2025-03-05T09:45:00Z","TaskID":2,"TaskName":"Write report","App":"mail","Kind":"Active"},)"
        R"({"Start":"2025-03-05T09:45:00Z","End":"2025-03-05T10:00:00Z","TaskID":2,"TaskName":"Write report","App":"","Kind":"Active"},)"
        R"({"Start":"2025-03-05T10:00:00Z","End":"2025-03-05T10:15:00Z","TaskID":2,"TaskName":"Write report","App":"code","Kind":"Active"},)"
        R"({"Start":"2025-03-05T10:15:00Z","End":"2025-03-05T10:30:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
        R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":2,)"
        R"("Corrections":[{"From":"2025-03-05T09:30:00Z","To":"2025-03-05T10:15:00Z","As":"Task","TaskID":2,)"
        R"("TaskName":"Write report","Made":"2025-03-05T12:00:00Z"}]})"
        "\n";
    EXPECT_EQ(testing::readFile(path), expected);
    EXPECT_EQ(backups(), std::set<std::string>{"history 2025-03-05 120000.json"});
    EXPECT_EQ(backup("history 2025-03-05 120000.json"), threeSpans);
    EXPECT_EQ(testing::namesIn(folder_.path("")), (std::set<std::string>{"Backups", "history.json"}));

    // A second correction within the same second keeps the first copy and adds its own.
    ASSERT_EQ(run({"correct", path, "--from", "2025-03-05T10:15", "--to", "2025-03-05 10:30", "--as", "remove"}), 0)
        << err.text;
    EXPECT_EQ(backups(), (std::set<std::string>{"history 2025-03-05 120000.json", "history 2025-03-05 120000 (2).json"}));
    EXPECT_EQ(backup("history 2025-03-05 120000 (2).json"), expected);
    EXPECT_EQ(run({"check", path}), 0);
    EXPECT_EQ(out.text, "2 tasks, 4 spans, first day 2025-03-05, last day 2025-03-05\n");
}

TEST_F(CorrectCommand, BadArgumentsAreUsageErrorsAndTouchNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"correct", path, "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00"},
        {"correct", path, "--from", "2025-03-05", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 9:00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-02-30 09:00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 24:00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:60", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00:5", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "lunch"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "Away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "task:  "},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(run(args), 2) << joined << err.text;
        EXPECT_NE(err.text, "") << joined;
        EXPECT_EQ(testing::readFile(path), threeSpans) << joined;
        EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups")))) << joined;
    }
}

TEST_F(CorrectCommand, RefusalsExitOneAndLeaveTheFileAsItWas) {
    const struct {
        const char* label;
        std::vector<std::string> args;
        bool running;
        std::string message;
    } cases[] = {
        {"a reversed range",
         {"correct", path, "--from", "2025-03-05 10:00", "--to", "2025-03-05 09:00", "--as", "away"},
         false,
         "lumbrel correct: The range ends before it begins.\n"},
        {"an empty range",
         {"correct", path, "--from", "2025-03-05 10:00", "--to", "2025-03-05 10:00:00", "--as", "away"},
         false,
         "lumbrel correct: The range is empty: From and To are the same.\n"},
        {"a task the history does not have",
         {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "task:Lunch"},
         false,
         "lumbrel correct: no task named \"Lunch\" in " + path + "\n"},
        {"the tracker runs on the history",
         {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "away"},
         true,
         "lumbrel correct: the tracker is running on " + path +
             ": quit it first (tray menu, Quit), then correct the history.\n"},
    };
    for (const auto& c : cases) {
        const auto probe = c.running ? +[](std::string_view) { return true; } : +[](std::string_view) { return false; };
        EXPECT_EQ(run(c.args, probe), 1) << c.label;
        EXPECT_EQ(err.text, c.message) << c.label;
        EXPECT_EQ(out.text, "") << c.label;
        EXPECT_EQ(testing::readFile(path), threeSpans) << c.label;
        EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups")))) << c.label;
    }

    // A damaged history and a missing one are refused the same way, and nothing is made.
    testing::writeFile(path, "{\"Version\":1,\"Tasks\":[");
    EXPECT_EQ(run({"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "away"}), 1);
    EXPECT_TRUE(err.text.starts_with("lumbrel correct: reading history: ")) << err.text;
    EXPECT_EQ(testing::readFile(path), "{\"Version\":1,\"Tasks\":[");
    const std::string missing = folder_.path("histroy.json");
    EXPECT_EQ(run({"correct", missing, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "away"}), 1);
    EXPECT_EQ(err.text, "lumbrel correct: no file at " + missing + "\n");
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(missing)));
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups"))));
}

// The hour after the last span was not tracked; the command runs at 12:00, so the time after it
// has not happened yet.
TEST_F(CorrectCommand, UntrackedTimeIsAddedUpToNow) {
    ASSERT_EQ(run({"correct", path, "--from", "2025-03-05 11:00", "--to", "2025-03-05 13:00", "--as", "task:Write report"}),
              0)
        << err.text;
    EXPECT_EQ(out.text, "1:00:00 of untracked time becomes Write report.\n"
                        "The history as it stood is kept in " +
                            folder_.path("Backups/history 2025-03-05 120000.json") + "\n");
    const std::string added =
        R"({"Start":"2025-03-05T11:00:00Z","End":"2025-03-05T12:00:00Z","TaskID":2,"TaskName":"Write report","App":"","Kind":"Active"}],)";
    std::string expected = threeSpans;
    const std::string lastSpanEnd = R"("Kind":"Active"}],)";
    expected.replace(expected.rfind(lastSpanEnd), lastSpanEnd.size(), R"("Kind":"Active"},)" + added);
    EXPECT_EQ(testing::readFile(path), expected);
    EXPECT_EQ(run({"check", path}), 0);
    EXPECT_EQ(out.text, "2 tasks, 4 spans, first day 2025-03-05, last day 2025-03-05\n");
}

TEST_F(CorrectCommand, ARangeWithNothingTrackedLeavesTheFileAlone) {
    EXPECT_EQ(run({"correct", path, "--from", "2025-03-05 11:00", "--to", "2025-03-05 12:00", "--as", "idle"}), 0);
    EXPECT_EQ(out.text, "Nothing is tracked in that range. The history is unchanged.\n");
    EXPECT_EQ(testing::readFile(path), threeSpans);
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups"))));
}

}  // namespace
}  // namespace lumbrel
