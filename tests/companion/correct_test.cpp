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

// Each test gets its own temporary folder holding threeSpans as history.json, a clock that stands
// still at 2025-03-05 12:00:00 and UTC as the local zone. Copy names, the "Made" stamp and the end
// of untracked time can therefore be compared as fixed text.
class CorrectCommand : public ::testing::Test {
protected:
    // Declared before path because members are initialised in the order of declaration and path is
    // built from it.
    testing::tempFolder folder_;
    const std::string path = folder_.path("history.json");

    // Runs before every test body, so no test sees a history that another one corrected.
    void SetUp() override { testing::writeFile(path, threeSpans); }

    // Runs one command and returns its exit code: 0 done, 1 refused, 2 bad arguments. Both sinks
    // are emptied first, so out and err hold the text of the latest command only. The default
    // probe answers that no tracker is running; a test passes its own to get the other answer.
    int run(std::vector<std::string> args, bool (*running)(std::string_view) = [](std::string_view) { return false; }) {
        out.text.clear();
        err.text.clear();
        return runCompanion(args, out, err, clock_, systemFiles(), running);
    }

    // The names come back as a set, so a comparison does not depend on the order in which the
    // folder lists them, and an extra copy fails it as surely as a missing one.
    std::set<std::string> backups() const { return testing::namesIn(folder_.path("Backups")); }
    std::string backup(const std::string& name) const { return testing::readFile(folder_.path("Backups/" + name)); }

    stringSink out;
    stringSink err;

private:
    // Its noon shows up as "120000" in the names of the copies, and it is where untracked time
    // stops being added.
    fixedClock clock_;
    // A time typed without an offset is read in the local zone. With UTC, a typed 09:30 is the
    // 09:30Z in the file.
    testing::scopedZone utc_{"UTC"};
};

// The range cuts the first and the last span and covers the middle one whole, so three spans
// become five. Active time is 09:30 to 09:45 plus 10:00 to 10:15, which is 0:30:00, and the idle
// span gives the 0:15:00. The task is found although its case differs and a blank follows it, and
// the answer uses the name as the history spells it.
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
    // Compared byte for byte: the idle piece turns Active because it now belongs to a task, each
    // piece keeps its App, and the parts outside the range keep their old task. The correction
    // itself is recorded at the end.
    EXPECT_EQ(testing::readFile(path), expected);
    EXPECT_EQ(backups(), std::set<std::string>{"history 2025-03-05 120000.json"});
    // The copy equals the old file to the byte, so putting it back undoes the correction
    // completely.
    EXPECT_EQ(backup("history 2025-03-05 120000.json"), threeSpans);
    // The full listing also shows that no temporary file was left beside the history.
    EXPECT_EQ(testing::namesIn(folder_.path("")), (std::set<std::string>{"Backups", "history.json"}));

    // A second correction within the same second keeps the first copy and adds its own.
    ASSERT_EQ(run({"correct", path, "--from", "2025-03-05T10:15", "--to", "2025-03-05 10:30", "--as", "remove"}), 0)
        << err.text;
    EXPECT_EQ(backups(), (std::set<std::string>{"history 2025-03-05 120000.json", "history 2025-03-05 120000 (2).json"}));
    // The second copy holds the result of the first correction, so each copy is the history as it
    // stood just before its own command.
    EXPECT_EQ(backup("history 2025-03-05 120000 (2).json"), expected);
    EXPECT_EQ(run({"check", path}), 0);
    // Removing 10:15 to 10:30 takes away the last of the five spans, which leaves four.
    EXPECT_EQ(out.text, "2 tasks, 4 spans, first day 2025-03-05, last day 2025-03-05\n");
}

// Three cases lack an option, six have a time that cannot be read, and three name something that
// --as does not know. "Away" is among them because the keywords are matched by case, unlike task
// names.
TEST_F(CorrectCommand, BadArgumentsAreUsageErrorsAndTouchNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"correct", path, "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00"},
        {"correct", path, "--from", "2025-03-05 9", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "9h00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-02-30 09:00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 24:00", "--to", "2025-03-05 10:00", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:60", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00:5", "--as", "away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "lunch"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "Away"},
        {"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "task:  "},
    };
    // The history is not written anew between cases: each must leave it untouched, and that is
    // checked before the next one starts.
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(run(args), 2) << joined << err.text;
        EXPECT_NE(err.text, "") << joined;
        EXPECT_EQ(testing::readFile(path), threeSpans) << joined;
        // No Backups folder may appear either, so the arguments must be judged before anything is
        // copied.
        EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups")))) << joined;
    }
}

// A time alone means today. A date alone is the start of that day for --from and its end for --to,
// cut off at the clock's noon. In the third case the range is 00:00 to 12:00, twelve hours: 1:15
// Active and 0:15 Idle are tracked, so 10:30 is left as untracked.
TEST_F(CorrectCommand, TimesAreReadAsPeopleTypeThem) {
    // The clock reads 2025-03-05 12:00 (UTC, the local zone here).
    const struct {
        const char* from;
        const char* to;
        std::string said;
    } cases[] = {
        {"9:30", "10:15", "0:30:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Write report.\n"},
        {"2025-03-05 9:30", "2025-3-5 10:15:00", "0:30:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Write report.\n"},
        {"2025-03-05", "2025-03-05",
         "1:15:00 of Active time and 0:15:00 of Idle time in 3 spans plus 10:30:00 of untracked time becomes Write "
         "report.\n"},
        {"2025-03-05 10:00", "2025-03-05", "0:30:00 of Active time in 1 span plus 1:30:00 of untracked time becomes Write report.\n"},
    };
    for (const auto& c : cases) {
        // The round before changed the file, so each case needs the original again to get the
        // figures it expects.
        testing::writeFile(path, threeSpans);
        ASSERT_EQ(run({"correct", path, "--from", c.from, "--to", c.to, "--as", "task:Write report"}), 0)
            << c.from << " " << c.to << ": " << err.text;
        // Only the first sentence is compared. Copies pile up in the same folder from round to
        // round, so the name in the second sentence differs.
        EXPECT_TRUE(out.text.starts_with(c.said)) << c.from << " " << c.to << ": " << out.text;
    }

    const struct {
        const char* from;
        const char* to;
        std::string message;
    } wrong[] = {
        {"2026-02-30 09:00", "10:00", "--from: February 2026 has no day 30"},
        {"9:00", "2025-13-01", "--to: 2025 has no month 13"},
        {"9:00", "24:00", "--to: 24:00 is not a time of day"},
        {"nine", "10:00", "--from: \"nine\" is not a date and time like 2025-03-05 09:30"},
    };
    // Each message names the option at fault and the part that is wrong. The bad February day is
    // reported as such even though the whole date lies after the clock.
    for (const auto& c : wrong) {
        testing::writeFile(path, threeSpans);
        EXPECT_EQ(run({"correct", path, "--from", c.from, "--to", c.to, "--as", "away"}), 2) << c.message;
        EXPECT_EQ(err.text, "lumbrel correct: " + c.message + "\nRun with --help for more information.\n");
        EXPECT_EQ(testing::readFile(path), threeSpans) << c.message;
    }
}

// Berlin's clocks went forward at 02:00 on 2025-03-30 and back at 03:00 on 2024-10-27 (before the
// test's clock, 2025-03-05 12:00, so the whole range lies in the past).
//   UTC     00:00        00:30          01:00        01:30         02:00
//   local   02:00+02     02:30+02       02:00+01     02:30+01      03:00+01
//   spans   [Active code                                           )
TEST_F(CorrectCommand, TheClocksSkippedAndRepeatedHoursAreToldApart) {
    // Without a zone that can be set, local times could not be made to follow Berlin's clock
    // changes.
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Takes the place of the fixture's UTC for this test. As a local object it ends before the
    // fixture's members do, so the two zones are undone in reverse order.
    const testing::scopedZone berlin(testing::berlin);
    // One span from 00:00 to 02:00 UTC. It lasts two hours, though the wall clock only moves from
    // 02:00 to 03:00.
    const std::string autumn =
        R"({"Version":1,"Tasks":[],"History":[)"
        R"({"Start":"2024-10-27T02:00:00+02:00","End":"2024-10-27T03:00:00+01:00","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
        R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
        "\n";
    testing::writeFile(path, autumn);
    // A time that the clocks skipped is a usage error, exit 2, like a day that the month does not
    // have.
    EXPECT_EQ(run({"correct", path, "--from", "2025-03-30 02:30", "--to", "2025-03-30 03:00", "--as", "away"}), 2);
    EXPECT_EQ(err.text,
              "lumbrel correct: --from: 02:30 does not exist on 2025-03-30: clocks went forward at 02:00\n"
              "Run with --help for more information.\n");

    // From the first 02:30 to the second: the hour between the two showings.
    ASSERT_EQ(run({"correct", path, "--from", "2024-10-27 02:30", "--to", "2024-10-27 02:30+01:00", "--as", "away"}),
              0)
        << err.text;
    EXPECT_TRUE(out.text.starts_with("1:00:00 of Active time in 1 span becomes Away.\n")) << out.text;
    const auto corrected = loadExisting(path);
    ASSERT_TRUE(corrected);
    const auto& spans = corrected.value().History;
    // An assertion that stops the test, because spans[1] is read next. The three are the code
    // before, the Away hour and the code after.
    ASSERT_EQ(spans.size(), 3u);
    // The offsets must survive in the file: without them both ends would read 02:30 and the span
    // would look empty.
    EXPECT_EQ(formatRfc3339(spans[1].Start), "2024-10-27T02:30:00+02:00");
    EXPECT_EQ(formatRfc3339(spans[1].End), "2024-10-27T02:30:00+01:00");
    EXPECT_EQ(spans[1].Kind, kind::away);
}

// Here the arguments can be read but cannot be applied to this history, so the exit code is 1 and
// the message carries no hint about --help.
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
        // The unary plus turns both lambdas into plain function pointers, the type that run takes,
        // so the two branches share one type.
        const auto probe = c.running ? +[](std::string_view) { return true; } : +[](std::string_view) { return false; };
        EXPECT_EQ(run(c.args, probe), 1) << c.label;
        EXPECT_EQ(err.text, c.message) << c.label;
        EXPECT_EQ(out.text, "") << c.label;
        EXPECT_EQ(testing::readFile(path), threeSpans) << c.label;
        // A refusal comes before the copy is made, or a Backups folder would be left behind with
        // nothing corrected.
        EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups")))) << c.label;
    }

    // A damaged history and a missing one are refused the same way, and nothing is made.
    testing::writeFile(path, "{\"Version\":1,\"Tasks\":[");
    // Only the opening of the message is compared; what follows it about the damage is left open.
    EXPECT_EQ(run({"correct", path, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "away"}), 1);
    EXPECT_TRUE(err.text.starts_with("lumbrel correct: reading history: ")) << err.text;
    EXPECT_EQ(testing::readFile(path), "{\"Version\":1,\"Tasks\":[");
    const std::string missing = folder_.path("histroy.json");
    EXPECT_EQ(run({"correct", missing, "--from", "2025-03-05 09:00", "--to", "2025-03-05 10:00", "--as", "away"}), 1);
    EXPECT_EQ(err.text, "lumbrel correct: no file at " + missing + "\n");
    // A mistyped path must not bring a new, empty history into being.
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(missing)));
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups"))));
}

// The hour after the last span was not tracked; the command runs at 12:00, so the time after it
// has not happened yet.
TEST_F(CorrectCommand, UntrackedTimeIsAddedUpToNow) {
    // The typed end of 13:00 is cut to the clock's 12:00, so one hour is added and not two. The
    // gap from 10:30 to 11:00 lies outside the range and stays a gap.
    ASSERT_EQ(run({"correct", path, "--from", "2025-03-05 11:00", "--to", "2025-03-05 13:00", "--as", "task:Write report"}),
              0)
        << err.text;
    EXPECT_EQ(out.text, "1:00:00 of untracked time becomes Write report.\n"
                        "The history as it stood is kept in " +
                            folder_.path("Backups/history 2025-03-05 120000.json") + "\n");
    const std::string added =
        R"({"Start":"2025-03-05T11:00:00Z","End":"2025-03-05T12:00:00Z","TaskID":2,"TaskName":"Write report","App":"","Kind":"Active"}],)";
    // The expected file is the original with two insertions. The last place where a span closes
    // the History array is searched from the end and replaced by that span, a comma and the new
    // span, which closes the array again.
    std::string expected = threeSpans;
    const std::string lastSpanEnd = R"("Kind":"Active"}],)";
    expected.replace(expected.rfind(lastSpanEnd), lastSpanEnd.size(), R"("Kind":"Active"},)" + added);
    // The history keeps the correction itself, so that no merge with an earlier copy undoes it.
    const std::string end = "}\n";
    // The last brace of the file is opened up in the same way to take the Corrections list. Its
    // "To" is the cut 12:00, not the 13:00 that was typed.
    expected.replace(expected.rfind(end), end.size(),
                     R"(,"Corrections":[{"From":"2025-03-05T11:00:00Z","To":"2025-03-05T12:00:00Z","As":"Task",)"
                     R"("TaskID":2,"TaskName":"Write report","Made":"2025-03-05T12:00:00Z"}]})"
                     "\n");
    EXPECT_EQ(testing::readFile(path), expected);
    EXPECT_EQ(run({"check", path}), 0);
    EXPECT_EQ(out.text, "2 tasks, 4 spans, first day 2025-03-05, last day 2025-03-05\n");
}

// Unlike a task, "idle" does not fill untracked time. The range starts after the last span ends at
// 10:30, so there is nothing to change: the command succeeds, writes nothing and makes no copy.
TEST_F(CorrectCommand, ARangeWithNothingTrackedLeavesTheFileAlone) {
    EXPECT_EQ(run({"correct", path, "--from", "2025-03-05 11:00", "--to", "2025-03-05 12:00", "--as", "idle"}), 0);
    EXPECT_EQ(out.text, "Nothing is tracked in that range. The history is unchanged.\n");
    EXPECT_EQ(testing::readFile(path), threeSpans);
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder_.path("Backups"))));
}

// A history named without a folder is corrected where it lies, its copy kept in the Backups
// folder beside it, whatever separator the platform uses.
TEST_F(CorrectCommand, ABareFileNameKeepsItsCopyInTheBackupsFolderBesideIt) {
    // The working folder belongs to the whole process. It is put back before the first assertion
    // that could leave the test, so later tests and the removal of the temporary folder are not
    // affected.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(testing::fsPath(folder_.path("")));
    const int exit = run({"correct", "history.json", "--from", "2025-03-05 09:00", "--to", "2025-03-05 09:10", "--as",
                          "away"});
    std::filesystem::current_path(before);
    ASSERT_EQ(exit, 0) << err.text;
    EXPECT_EQ(backups(), std::set<std::string>{"history 2025-03-05 120000.json"});
    EXPECT_EQ(testing::namesIn(folder_.path("")), (std::set<std::string>{"Backups", "history.json"}));
}

}  // namespace
}  // namespace lumbrel
