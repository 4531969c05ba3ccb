/*
 * Starts the whole tracker on a fake desktop, clock and file store whose history folder holds
 * conflicted copies, and checks what it asks and what the answer does to the files. The fixture
 * puts two readable copies and one damaged copy beside the history; a test may change these, then
 * queues the button to press and calls run(), which asks its question before it returns. The
 * results are read afterwards from the recorded message boxes and from the files. The order
 * matters, because an answer queued after run() would come too late.
 */
#include "shell/conflicted_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ledger/history/backups.h"
#include "ledger/history/store.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

const std::string folder = historyFolder;
const std::string copyA = folder + "\\history (conflicted copy 2025-03-04 101500).json";
const std::string copyB = folder + "\\history (conflicted copy 2025-03-05 090000).json";
const std::string damaged = folder + "\\history (conflicted copy 2025-03-06 090000).json";

// Both arguments are pasted in as raw JSON, so several spans need commas between them and an empty
// text gives an empty History. The last two characters are the closing brace and the newline.
std::string historyWith(const std::string& spans, const std::string& tasks = "null") {
    return R"({"Version":1,"Tasks":)" + tasks + R"(,"History":[)" + spans +
           R"(],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" + "\n";
}
std::string span(const std::string& from, const std::string& to, const std::string& app) {
    return R"({"Start":"2025-03-04T)" + from + R"(Z","End":"2025-03-04T)" + to + R"(Z","TaskID":0,"TaskName":"","App":")" +
           app + R"(","Kind":"Active"})";
}

class conflictedCopies : public ::testing::Test {
protected:
    fakeDesktop os;
    fakeClock clock;
    testFiles files;

    void SetUp() override {
        os.environment["LOCALAPPDATA"] = "C:\\Users\\user\\AppData\\Local";
        files.write(historyFile, historyWith(span("09:00:00", "10:00:00", "code")));
        // A run that saw the history up to 09:00 wrote 10:00-11:00 beside it; another one crashed.
        files.write(copyA, historyWith(span("09:00:00", "10:00:00", "code") + "," + span("10:00:00", "11:00:00", "mail")));
        // This hour is in neither the history nor copy A, so a merge that skipped copy B would
        // lose it.
        files.write(copyB, historyWith(span("12:00:00", "13:00:00", "web")));
        // The text stops inside the Tasks array, so it fails to parse instead of counting as an
        // empty history.
        files.write(damaged, R"({"Version":1,"Tasks":[)");
    }
    int run() { return runTracker(os, clock, files); }
};

TEST(conflictedCopyNames, onlyTheCopiesForm) {
    EXPECT_TRUE(isConflictedCopyName("history (conflicted copy 2025-03-04 101500).json"));
    EXPECT_TRUE(isConflictedCopyName("history (conflicted copy 2025-03-04 101500 2).json"));
    EXPECT_FALSE(isConflictedCopyName("history.json"));
    EXPECT_FALSE(isConflictedCopyName("history 2025-03-04.json"));
    EXPECT_FALSE(isConflictedCopyName("history (conflicted copy 2025-03-04 101500).json.txt"));
}

TEST_F(conflictedCopies, yesMergesSavesAndMovesTheCopiesIntoBackups) {
    os.boxAnswers = {win::idYes};
    const std::string damagedBytes = files.read(damaged);
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(os.boxes.empty());
    const messageBoxCall& asked = os.boxes[0];
    EXPECT_EQ(asked.flags, win::mbYesNoWarning);
    EXPECT_NE(asked.text.find("history (conflicted copy 2025-03-04 101500).json\n"
                              "history (conflicted copy 2025-03-05 090000).json\n"),
              std::string::npos)
        << asked.text;
    EXPECT_NE(asked.text.find("Merge them into your history now? The copies then move to the Backups folder beside "
                              "it. If you choose No, you will be asked again at the next start."),
              std::string::npos)
        << asked.text;
    EXPECT_NE(asked.text.find("cannot be read and are left as they are:\n\n"
                              "history (conflicted copy 2025-03-06 090000).json (reading history: "),
              std::string::npos)
        << asked.text;
    const std::string saved = files.read(historyFile);
    // Each name comes from a different file: code from the history, mail from copy A and web from
    // copy B. A search finds the names but not wrong times or doubled spans; the next test
    // compares spans one by one.
    for (const char* app : {"\"code\"", "\"mail\"", "\"web\""}) {
        EXPECT_NE(saved.find(app), std::string::npos) << saved;
    }
    EXPECT_FALSE(files.exists(copyA));
    EXPECT_FALSE(files.exists(copyB));
    EXPECT_TRUE(files.exists(folder + "\\Backups\\history (conflicted copy 2025-03-04 101500).json"));
    EXPECT_TRUE(files.exists(folder + "\\Backups\\history (conflicted copy 2025-03-05 090000).json"));
    EXPECT_EQ(files.read(damaged), damagedBytes) << "an unreadable copy is left alone";
    // The history as it was before the merge is today's backup.
    EXPECT_EQ(files.read(backupPath(historyFile, localDateOf(clock.now()))),
              historyWith(span("09:00:00", "10:00:00", "code")));
}

// The history's own time stands, whatever its kind; a copy adds only the time the history lacks,
// and neither brings back what the other's corrections changed.
TEST_F(conflictedCopies, yesTakesOnlyTheTimeTheHistoryLacksWithTheCorrectionsOfBoth) {
    // history  09:00 [Idle code) 10:00  ...  11:00-12:00 removed at 13:00  ...
    // copy A   09:00 [Active code -- Active mail ------- Active web) 12:00 [Active late) 12:30
    std::string idle = span("09:00:00", "10:00:00", "code");
    idle.replace(idle.find("Active"), 6, "Idle");
    std::string history = historyWith(idle);
    // Two characters before the end is just ahead of the closing brace, so Corrections becomes the
    // last member of the object.
    history.insert(history.size() - 2,
                   R"(,"Corrections":[{"From":"2025-03-04T11:00:00Z","To":"2025-03-04T12:00:00Z","As":"Remove",)"
                   R"("TaskID":0,"TaskName":"","Made":"2025-03-04T13:00:00Z"}])");
    files.write(historyFile, history);
    // Hour by hour: 09:00 is already Idle in the history, so the copy's Active code is dropped;
    // 10:00 is missing there, so mail is added; 11:00 was removed by a correction, so web stays
    // out; the half hour from 12:00 is added.
    files.write(copyA, historyWith(span("09:00:00", "10:00:00", "code") + "," + span("10:00:00", "11:00:00", "mail") +
                                   "," + span("11:00:00", "12:00:00", "web") + "," + span("12:00:00", "12:30:00", "late")));
    files.remove(copyB);
    os.boxAnswers = {win::idYes};
    EXPECT_EQ(run(), 0);
    const result<ledger> saved = loadText(files.read(historyFile));
    ASSERT_TRUE(saved.ok()) << saved.err().text;
    std::vector<std::string> spans;
    for (const entry& e : saved.value().History) {
        spans.push_back(formatRfc3339(e.Start) + " " + std::string(kindText(e.Kind)) + " " + e.App.str());
    }
    EXPECT_EQ(spans, (std::vector<std::string>{"2025-03-04T09:00:00Z Idle code", "2025-03-04T10:00:00Z Active mail",
                                               "2025-03-04T12:00:00Z Active late"}));
    EXPECT_EQ(saved.value().Corrections.size(), 1u);
}

TEST_F(conflictedCopies, noLeavesEverythingAndAsksAgainAtTheNextStart) {
    os.boxAnswers = {win::idNo};
    const std::string before = files.read(historyFile);
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(os.boxes.empty());
    EXPECT_EQ(os.boxes[0].flags, win::mbYesNoWarning);
    EXPECT_EQ(files.read(historyFile), before);
    EXPECT_TRUE(files.exists(copyA));
    EXPECT_TRUE(files.exists(copyB));

    // A second desktop starts with no boxes, so boxes[0] below is from the second start. Clock and
    // files are shared, so that start sees what the first one left.
    fakeDesktop again;
    again.environment = os.environment;
    again.boxAnswers = {win::idNo};
    EXPECT_EQ(runTracker(again, clock, files), 0);
    ASSERT_FALSE(again.boxes.empty());
    EXPECT_EQ(again.boxes[0].flags, win::mbYesNoWarning);
}

// Hundreds of copies: the question names the first few of each kind and counts the rest, so it
// stays short enough for its buttons to be on the screen.
TEST_F(conflictedCopies, manyCopiesAreNamedFirstFewThenCounted) {
    for (int i = 0; i < 300; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "\\history (conflicted copy 2025-04-%02d %06d).json", 1 + i / 100, i);
        // Every third file is cut short, from 000000 to 000297, which makes 100 damaged ones. The
        // numbers are padded, so sorting by name is sorting by number.
        files.write(folder + name, i % 3 == 0 ? R"({"Version":1,"Tasks":[)" : historyWith(span("12:00:00", "13:00:00", "web")));
    }
    os.boxAnswers = {win::idNo};
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(os.boxes.empty());
    // The copies of March sort first. Of 202 readable ones five are named, copies A and B and then
    // 000001, 000002 and 000004, which leaves 197.
    const std::string& asked = os.boxes[0].text;
    // 2 copies of the fixture and 200 new ones can be read, 1 and 100 cannot.
    EXPECT_NE(asked.find("history (conflicted copy 2025-04-01 000001).json\n"
                         "history (conflicted copy 2025-04-01 000002).json\n"
                         "history (conflicted copy 2025-04-01 000004).json\n"
                         "and 197 more\n\nMerge them"),
              std::string::npos)
        << asked;
    // The fifth and last unreadable name, after the March one, 000000, 000003 and 000006; 101 less
    // 5 gives the 96 below.
    EXPECT_NE(asked.find("history (conflicted copy 2025-04-01 000009).json (reading history: "), std::string::npos)
        << asked;
    EXPECT_TRUE(asked.ends_with("\nand 96 more\n")) << asked;
    EXPECT_LT(std::count(asked.begin(), asked.end(), '\n'), 25) << asked;
}

TEST_F(conflictedCopies, onlyUnreadableCopiesAskNothing) {
    files.remove(copyA);
    files.remove(copyB);
    // No answer is queued, since with no readable copy there is nothing to merge and no box is
    // expected.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(os.boxes.empty());
    EXPECT_TRUE(files.exists(damaged));
}

}  // namespace
}  // namespace lumbrel::testing
