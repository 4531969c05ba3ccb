/*
 * Starts the tracker on a history file that does not load and checks what it says, what it rescues
 * and what it leaves on disk. Spans with one-letter applications are joined into JSON, damaged by
 * small text edits and put on a fake disk; the tracker then runs with its box answers set
 * beforehand. The saved history is loaded back and reduced to a string of those letters, so "acd"
 * means that b was lost. The clock matters too, as it gives the name of the file moved aside and
 * decides which backups are dated after today.
 */
#include "shell/damaged_history.h"

#include <gtest/gtest.h>

#include <map>

#include "ledger/history/backups.h"
#include "ledger/history/store.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

const std::string folder = historyFolder;
const std::string backups = folder + "\\Backups\\";
// The clock stands at Mar 4 09:00 (UTC, as the fixture sets the zone).
const std::string aside = folder + "\\history (damaged 2025-03-04 090000).json";

// Wraps spans, already joined by commas, in a whole history that loads. It has no corrections, so
// a test that needs one builds its text itself.
std::string historyOf(const std::string& spans) {
    return R"({"Version":1,"Tasks":null,"History":[)" + spans +
           R"(],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" + "\n";
}
// The day is two digits of March 2025 and both times fall on it, so a span cannot cross midnight.
// Nothing is escaped: arguments must be plain text that can stand inside a JSON string.
std::string span(const std::string& day, const std::string& from, const std::string& to, const std::string& app) {
    return R"({"Start":"2025-03-)" + day + "T" + from + R"(Z","End":"2025-03-)" + day + "T" + to +
           R"(Z","TaskID":0,"TaskName":"","App":")" + app + R"(","Kind":"Active"})";
}

// The spans of the ledger as it loads, by application.
//   Mar 3  09:00 a  10:00 b  11:00 c  12:00      Mar 4  07:00 d  07:30 e  08:00 f ...
const std::string a = span("03", "09:00:00", "10:00:00", "a");
const std::string b = span("03", "10:00:00", "11:00:00", "b");
const std::string c = span("03", "11:00:00", "12:00:00", "c");
const std::string d = span("04", "07:00:00", "07:30:00", "d");
const std::string e = span("04", "07:30:00", "08:00:00", "e");
const std::string f = span("04", "08:00:00", "08:30:00", "f");

// Turns "App":"b" into "App":[],"X":"b". The text stays well-formed JSON, but App is now an array
// where a string belongs, so only this record is unreadable and its neighbours can still be
// rescued. The 7 is the length of the text replaced, up to and including the quote that opens the
// value.
std::string broken(std::string record) {
    record.replace(record.find(R"("App":")"), 7, R"("App":[],"X":")");
    return record;
}
// Ends the text just before the End key, as if writing had stopped there: for f, what is left is
// {"Start":"2025-03-04T08:00:00Z", with no closing brace.
std::string cutInside(const std::string& record) {
    return record.substr(0, record.find("\"End\""));
}

// b as Idle time, in another application.
const std::string idleB = [] {
    // It covers the same hour as b but carries the letter i, so the result shows which of the two
    // was kept.
    std::string record = span("03", "10:00:00", "11:00:00", "i");
    record.replace(record.find("Active"), 6, "Idle");
    return record;
}();
// A correction made at Mar 4 06:00 that removed Mar 3 10:00-11:00 (b).
const std::string bRemoved =
    R"(,"Corrections":[{"From":"2025-03-03T10:00:00Z","To":"2025-03-03T11:00:00Z","As":"Remove","TaskID":0,)"
    R"("TaskName":"","Made":"2025-03-04T06:00:00Z"}])";

// b and e are broken, f is cut off by the end of the file.
const std::string damagedBytes =
    R"({"Version":1,"Tasks":null,"History":[)" + a + "," + broken(b) + "," + c + "," + d + "," + broken(e) + "," + cutInside(f);

// Gives the applications in the order of the loaded spans. A text that does not load gives the
// error in brackets instead, which matches no expected letters and so shows the reason in the
// failed check.
std::string appsIn(const std::string& bytes) {
    const result<ledger> l = loadText(bytes);
    if (!l) {
        return "(does not load: " + l.err().text + ")";
    }
    std::string apps;
    for (const entry& s : l.value().History) {
        apps += s.App.str();
    }
    return apps;
}

// Each test begins with the damaged file in place and no backup; a test that wants one writes it
// before the run. Box answers must also be set before it, since the question comes up while the
// tracker starts.
class damagedHistory : public ::testing::Test {
protected:
    fakeDesktop os;
    fakeClock clock;
    testFiles files;

    void SetUp() override {
        os.environment["LOCALAPPDATA"] = "C:\\Users\\user\\AppData\\Local";
        files.write(historyFile, damagedBytes);
    }
    int run() { return runTracker(os, clock, files); }
};

TEST_F(damagedHistory, theBoxSaysWhatIsLostAndNoLeavesTheFileAndCloses) {
    files.write(backups + "history 2025-03-04.json", historyOf(a + "," + b));
    os.boxAnswers = {win::idNo};
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].flags, win::mbYesNoWarning);
    // Compares only the text before the question. The end named is 07:30, where d, the last
    // readable span, stops. The broken b and e are counted under their own days, while the cut-off
    // f is covered by the line about the end and not counted as broken.
    EXPECT_EQ(os.boxes[0].text.substr(0, os.boxes[0].text.find("\nStart from what can be rescued?")),
              "Your tracking history is damaged, and the tracker cannot read it:\n\n" + folder +
                  "\\history.json\n\n"
                  "The file ends at Mar 4 07:30: nothing after that is in it.\n"
                  "1 record of Mar 3 is broken.\n"
                  "1 record of Mar 4 is broken.\n");
    // An empty handle means the main window was never made: answering No ends the run before
    // tracking starts.
    EXPECT_EQ(os.mainWindow(), windowHandle{});
    EXPECT_EQ(files.read(historyFile), damagedBytes);
    EXPECT_EQ(files.filesIn(folder).size(), 2u) << "the history and its backup, nothing else";
}

// Yes: the damaged file moves aside untouched, and the history starts from the newest backup that
// loads joined with every record recovered from it.
TEST_F(damagedHistory, yesStartsFromTheNewestReadableBackupAndTheRescuedRecords) {
    struct backupCase {
        const char* label;
        std::string damaged;
        // File names in Backups with their bytes. Plain name order does not give the newest:
        // "history 2025-03-04 071500.json" sorts before "history 2025-03-04.json", as a space
        // comes before a dot, yet the one with a time must win.
        std::map<std::string, std::string> backups;
        std::string apps;  // of the history saved, in order
        // Searched for anywhere in the text, so a case may give just the part that matters to it.
        std::string told;  // in the box after
    };
    // In the first case the damaged file yields a, c and d, and the backup fills b's lost hour,
    // which gives "abcd"; e and f are in neither and stay lost. Where the damaged file breaks off
    // after a, at 10:00, the backup supplies everything later: b, c and d. Where it holds a and c
    // whole, the empty hour between them counts as known, so the backup's b stays out and the
    // result is "ac".
    const std::vector<backupCase> cases = {
        {"a daily backup", damagedBytes, {{"history 2025-03-04.json", historyOf(a + "," + b)}}, "abcd",
         "From the damaged file: 3 spans and 0 tasks.\nFrom the backup history 2025-03-04.json: 2 spans and 0 tasks.\n"},
        {"no backup", damagedBytes, {}, "acd",
         "From the damaged file: 3 spans and 0 tasks.\nNo backup could be read, so nothing came from one.\n"},
        {"the newest backup cannot be read", damagedBytes,
         {{"history 2025-03-04.json", R"({"Version":1,"History":[)" + a}, {"history 2025-03-02.json", historyOf(b)}},
         "abcd",
         "From the backup history 2025-03-02.json: 1 span and 0 tasks.\n\n"
         "These backups cannot be read either and were passed over:\nhistory 2025-03-04.json\n"},
        {"a backup kept before a correction is newer than the day's", damagedBytes,
         {{"history 2025-03-04.json", historyOf(a)}, {"history 2025-03-04 071500.json", historyOf(a + "," + b)}}, "abcd",
         "From the backup history 2025-03-04 071500.json: 2 spans and 0 tasks.\n"},
        {"backups dated after today are passed over, named and left", damagedBytes,
         {{"history 2099-01-01.json", historyOf(c)},
          {"history 2025-03-05 081500.json", historyOf(c)},
          {"history 2025-03-02.json", historyOf(b)}},
         "abcd",
         "From the backup history 2025-03-02.json: 1 span and 0 tasks.\n\n"
         "These backups are dated after today, so they were not used; they are left as they are:\n"
         "history 2025-03-05 081500.json\nhistory 2099-01-01.json\n"},
        {"other files in Backups are no backups", damagedBytes,
         {{"history (conflicted copy 2025-03-04 080000).json", historyOf(b)}, {"notes.json", historyOf(b)}}, "acd",
         "No backup could be read"},
        {"the backup holds more than the damaged file", R"({"Version":1,"History":[)" + a + "," + cutInside(b),
         {{"history 2025-03-04.json", historyOf(a + "," + b + "," + c + "," + d)}}, "abcd",
         "From the damaged file: 1 span and 0 tasks.\nFrom the backup history 2025-03-04.json: 4 spans and 0 tasks.\n"},
        // Only the time of the lost records comes from the backup: a gap, or another kind, that the
        // damaged file holds stays as it is.
        {"a gap the damaged file holds", R"({"Version":1,"History":[)" + a + "," + c + "," + cutInside(d),
         {{"history 2025-03-04.json", historyOf(a + "," + b + "," + c)}}, "ac", "From the damaged file: 2 spans"},
        {"another kind the damaged file holds", R"({"Version":1,"History":[)" + a + "," + idleB + "," + c + "," + cutInside(d),
         {{"history 2025-03-04.json", historyOf(a + "," + b + "," + c)}}, "aic", "From the damaged file: 3 spans"},
        // The backup was kept before b was removed; the damaged file's record of that correction
        // holds for the backup's time too.
        {"a correction made after the backup",
         R"({"Version":1,"Tasks":null,"History":[)" + a + "," + broken(c) + "," + d +
             R"(],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0)" + bRemoved + "}x\n",
         {{"history 2025-03-04.json", historyOf(a + "," + b + "," + c)}}, "acd", "From the damaged file: 2 spans"},
    };
    for (const backupCase& k : cases) {
        SCOPED_TRACE(k.label);
        // A fresh desktop and disk for each case, so no box or file of one case can count in the
        // next.
        fakeDesktop desk;
        desk.environment = os.environment;
        // One answer is enough: the second box only informs.
        desk.boxAnswers = {win::idYes};
        testFiles disk;
        disk.write(historyFile, k.damaged);
        for (const auto& [name, bytes] : k.backups) {
            disk.write(backups + name, bytes);
        }
        EXPECT_EQ(runTracker(desk, clock, disk), 0);
        // Read back from the disk, so the rescued history must have been saved by the end of the
        // run, not just held in memory.
        EXPECT_EQ(appsIn(disk.read(historyFile)), k.apps);
        EXPECT_EQ(disk.read(aside), k.damaged) << "moved aside, not rewritten";
        for (const auto& [name, bytes] : k.backups) {
            EXPECT_EQ(disk.read(backups + name), bytes) << name << " is only read";
        }
        ASSERT_EQ(desk.boxes.size(), 2u);
        EXPECT_EQ(desk.boxes[1].flags, win::mbIconInformation);
        EXPECT_NE(desk.boxes[1].text.find(k.told), std::string::npos) << desk.boxes[1].text;
        EXPECT_TRUE(desk.boxes[1].text.ends_with("The damaged file is kept as it was:\n\n" + aside)) << desk.boxes[1].text;
        EXPECT_NE(desk.mainWindow(), windowHandle{}) << "tracking goes on";
    }
}

TEST_F(damagedHistory, aNameTakenBesideTheHistoryIsNeverWrittenOver) {
    // Takes the very name that the clock gives for the move, so the tracker has to find another.
    files.write(aside, "an earlier damaged history");
    os.boxAnswers = {win::idYes};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(files.read(aside), "an earlier damaged history");
    EXPECT_EQ(files.read(folder + "\\history (damaged 2025-03-04 090000) (2).json"), damagedBytes);
    // There is no backup here, so the broken b cannot be filled in.
    EXPECT_EQ(appsIn(files.read(historyFile)), "acd");
}

TEST_F(damagedHistory, aFileThatCannotBeMovedAsideIsLeftAndTheTrackerCloses) {
    // The move has to succeed before a new history may take the file's place. When it fails, the
    // run stops with the damaged bytes still under their own name, since they may be the only
    // copy.
    files.moveFails = error{"Access is denied."};
    os.boxAnswers = {win::idYes};
    EXPECT_EQ(run(), 0);
    // The question first, then the error with the reason for the failed move.
    ASSERT_EQ(os.boxes.size(), 2u);
    EXPECT_EQ(os.boxes[1].flags, win::mbIconError);
    EXPECT_TRUE(os.boxes[1].text.ends_with("Access is denied.")) << os.boxes[1].text;
    EXPECT_EQ(files.read(historyFile), damagedBytes);
    EXPECT_EQ(os.mainWindow(), windowHandle{});
}

// The second argument is how many names were already tried: 0 gives the plain name and 1 gives
// "(2)", so the number shown is one higher and "(1)" does not appear. The time is written without
// colons, which Windows does not allow in file names.
TEST(damagedFileNames, localTimeToTheSecondThenANumber) {
    const instant at = timeline::at("09:05:07");
    EXPECT_EQ(damagedFileName(at, 0), "history (damaged 2025-03-04 090507).json");
    EXPECT_EQ(damagedFileName(at, 1), "history (damaged 2025-03-04 090507) (2).json");
}

}  // namespace
}  // namespace lumbrel::testing
