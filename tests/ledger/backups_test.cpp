/*
 * Checks the rules for backup names, order and thinning on plain lists, then the making of a daily
 * backup on real temporary folders and on a simulated disk that can lose power. Today's date is
 * handed in as an argument, so the results do not depend on the day the tests run. The thinning
 * rules are met twice, first as a list of names to remove and then as files that are gone from the
 * folder.
 */
#include "ledger/history/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ledger/history/daily_backup.h"
#include "tests/ledger/labelled_cases.h"
#include "tests/ledger/power_loss_files.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using testing::readFile;
using testing::tempFolder;
using testing::writeFile;

// Turns a refused name into a word no ISO date can equal, so that both outcomes fit one column of
// expected texts.
std::string dateOrNone(std::string_view name) {
    const auto d = backupDate(name);
    return d ? isoDate(*d) : "none";
}

TEST(Backups, OnlyTheExactNameFormIsABackup) {
    // Many refused names differ from the right form in one place, such as a second space or a
    // capital H, so loosening that one check shows under its label. The year with a sign keeps
    // four characters, so its length does not give it away.
    const labelledCase<std::string_view, std::string> cases[] = {
        {"a backup", "history 2025-03-04.json", "2025-03-04"},
        {"leap day", "history 2024-02-29.json", "2024-02-29"},
        {"no such leap day", "history 2025-02-29.json", "none"},
        {"month 13", "history 2025-13-01.json", "none"},
        {"day 0", "history 2025-03-00.json", "none"},
        {"the history itself", "history.json", "none"},
        {"a conflicted copy", "history (conflicted copy 2025-03-04 101010).json", "none"},
        {"two spaces", "history  2025-03-04.json", "none"},
        {"capital letter", "History 2025-03-04.json", "none"},
        {"another extension", "history 2025-03-04.json.bak", "none"},
        {"short year", "history 025-03-04.json", "none"},
        {"signs for digits", "history +025-03-04.json", "none"},
        {"slashes", "history 2025/03/04.json", "none"},
        {"a temporary copy", ".backup-123.tmp", "none"},
    };
    expectEach(cases, dateOrNone);
}

// Each path keeps the kind of separator it came with, and month and day are padded to two digits.
TEST(Backups, PathsBesideTheHistory) {
    EXPECT_EQ(backupPath("C:\\Users\\a\\history.json", {2025, 3, 4}), "C:\\Users\\a\\Backups\\history 2025-03-04.json");
    EXPECT_EQ(backupPath("/home/a/history.json", {2025, 12, 31}), "/home/a/Backups/history 2025-12-31.json");
}

// The rescue takes the first backup of this order that loads.
TEST(Backups, TheNewestByDateAmongThoseNotInTheFuture) {
    const std::vector<std::string> names = {
        "history 2025-03-04.json",
        "history 2099-12-31.json",              // a name put there by hand
        "history 2025-03-05.json",              // tomorrow: the clock was set wrong once
        "history 2025-03-04 101500.json",       // a correction after the day's backup
        "history 2025-03-04 101500 (2).json",   // a second one within that second
        "history 2025-03-04 235959.json",       // later today than now: still today
        "history 2025-02-28.json",
        "history 2025-03-04 1015.json",         // no backup's name
        "history (conflicted copy 2025-03-04 101010).json",
        "history.json",
    };
    const datedBackups sorted = backupsByDate(names, {2025, 3, 4});
    // Within one day the later time comes first, a numbered copy comes before the plain one of the
    // same second, and the name without a time is last. Sorting the names as text in descending
    // order would get this wrong: a space sorts before a dot, so "101500.json" would come ahead of
    // "101500 (2).json".
    EXPECT_EQ(sorted.newestFirst,
              (std::vector<std::string>{"history 2025-03-04 235959.json", "history 2025-03-04 101500 (2).json",
                                        "history 2025-03-04 101500.json", "history 2025-03-04.json",
                                        "history 2025-02-28.json"}));
    // Future backups come in the opposite order, nearest date first. Names that are not backups
    // are in neither list.
    EXPECT_EQ(sorted.future, (std::vector<std::string>{"history 2025-03-05.json", "history 2099-12-31.json"}));
    // A day on, yesterday's future is today's.
    EXPECT_EQ(backupsByDate(names, {2025, 3, 5}).newestFirst.front(), "history 2025-03-05.json");
    // Thinning leaves them alone, however far ahead they are dated.
    const auto removed = backupsToRemove(names, {2025, 3, 4});
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "history 2099-12-31.json"), 0);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "history 2025-03-05.json"), 0);
}

// Daily backups over a year and a half: on 2025-03-20 the last 14 days stay (Mar 7 to 20, and
// one dated later), and the newest of each month from 2024-03 to 2025-02; the rest goes.
TEST(Backups, ThinningKeepsTwoWeeksAndAYearOfMonths) {
    std::vector<std::string> names;
    // One name a day for 444 days. The end is excluded, so the last name made here is that of Mar
    // 19, and Mar 20 is added by hand below.
    for (instant t = instant::utc(1704067200 /* 2024-01-01 */); t < instant::utc(1742428800 /* 2025-03-20 */);
         t = t + std::chrono::hours(24)) {
        names.push_back(backupFileName(localDateOf(instant::utc(t.unixSeconds + 43200) /* midday, any zone */)));
    }
    names.push_back("history 2025-03-20.json");
    names.push_back("history 2025-03-25.json");  // a clock set back since
    names.push_back("history.json");
    names.push_back("notes 2024-01-01.json");
    std::vector<std::string> removed = backupsToRemove(names, {2025, 3, 20});
    const std::set<std::string> gone(removed.begin(), removed.end());
    // Comparing all that is left finds both a backup removed wrongly and one kept too long.
    std::set<std::string> kept;
    for (const std::string& n : names) {
        if (!gone.contains(n)) {
            kept.insert(n);
        }
    }
    // These stay whatever the thinning does: two names that are not backups, and a date after
    // today.
    std::set<std::string> expected{"history.json", "notes 2024-01-01.json", "history 2025-03-25.json"};
    // Today counts as one of the 14 days, so they begin at 20 - 13 = 7.
    for (int day = 7; day <= 20; ++day) {
        expected.insert(backupFileName({2025, 3, day}));
    }
    const int lastDay[] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // 2024-03 to 2024-12
    for (int m = 3; m <= 12; ++m) {
        // The table begins with March, so month m is at m - 3: March at 0, December at 9. January
        // and February 2024 lie before the twelve months, so nothing of them is expected.
        expected.insert(backupFileName({2024, m, lastDay[m - 3]}));
    }
    expected.insert("history 2025-01-31.json");
    expected.insert("history 2025-02-28.json");
    EXPECT_EQ(kept, expected);
}

TEST(Backups, ANewMonthKeepsTheOldestOfTheTwoWeeksInItsMonth) {
    // On Mar 2 the last 14 days reach back to Feb 17; Feb's newest (Feb 28) is kept anyway and
    // Feb 10, no longer newest of anything, goes.
    const std::vector<std::string> names{"history 2025-02-10.json", "history 2025-02-17.json", "history 2025-02-28.json",
                                         "history 2025-01-05.json", "history 2025-01-20.json"};
    // Compared as a list, so the order counts as well. Jan 5 goes because Jan 20 is the newest of
    // its month.
    EXPECT_EQ(backupsToRemove(names, {2025, 3, 2}),
              (std::vector<std::string>{"history 2025-02-10.json", "history 2025-01-05.json"}));
}

TEST(DailyBackup, KeepsTheFileAsItStoodOncePerDay) {
    tempFolder folder;
    const std::string history = folder.path("history.json");
    // A missing history is a success with nothing made, not an error, and the next line checks
    // that not even the folder is created.
    EXPECT_FALSE(keepDailyBackup(history, {2025, 3, 4}).value().made) << "no history yet: nothing to keep";
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "Backups"));

    writeFile(history, "first\n");
    const dailyBackup made = keepDailyBackup(history, {2025, 3, 4}).value();
    EXPECT_TRUE(made.made);
    EXPECT_EQ(readFile(folder.path("Backups/history 2025-03-04.json")), "first\n");

    // The history is replaced whole by every save: the backup keeps what it held.
    writeFile(folder.path("next.json"), "second\n");
    // The rename puts a new file under the name. Writing into history.json in place would also
    // change a backup that is a hard link to it.
    std::filesystem::rename(folder.root() / "next.json", folder.root() / "history.json");
    EXPECT_FALSE(keepDailyBackup(history, {2025, 3, 4}).value().made) << "one backup a day";
    EXPECT_EQ(readFile(folder.path("Backups/history 2025-03-04.json")), "first\n");
    EXPECT_TRUE(keepDailyBackup(history, {2025, 3, 5}).value().made);
    EXPECT_EQ(readFile(folder.path("Backups/history 2025-03-05.json")), "second\n");
}

TEST(DailyBackup, ThinsOnlyBackupsAndSaysWhichWent) {
    tempFolder folder;
    const std::string history = folder.path("history.json");
    writeFile(history, "now\n");
    std::filesystem::create_directory(folder.root() / "Backups");
    // Seen from 2025-03-04, May 20 stays as the newest of May 2024 and May 1 goes. 2023-01-01 is
    // the newest of its month but lies more than twelve months back, so it goes too. The .txt file
    // and the notes are not backups, and 2025-03-01 is within the 14 days.
    for (const char* name : {"history 2024-05-01.json", "history 2024-05-20.json", "history 2023-01-01.json",
                             "history 2023-01-01.json.txt", "my notes.json", "history 2025-03-01.json"}) {
        writeFile(folder.path(std::string("Backups/") + name), "old\n");
    }
    const dailyBackup made = keepDailyBackup(history, {2025, 3, 4}).value();
    EXPECT_EQ(std::set<std::string>(made.removed.begin(), made.removed.end()),
              (std::set<std::string>{"history 2024-05-01.json", "history 2023-01-01.json"}));
    // Reads the folder itself, so that the list of removed names is checked against what really
    // went.
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder.root() / "Backups")) {
        left.insert(testing::utf8(e.path().filename()));
    }
    EXPECT_EQ(left, (std::set<std::string>{"history 2024-05-20.json", "history 2023-01-01.json.txt", "my notes.json",
                                           "history 2025-03-01.json", "history 2025-03-04.json"}));
}

TEST(DailyBackup, AFailureIsAnErrorAndTouchesNothing) {
    tempFolder folder;
    const std::string history = folder.path("history.json");
    writeFile(history, "now\n");
    // A plain file under the folder's name makes creating the folder fail without any need to
    // change permissions.
    writeFile(folder.path("Backups"), "a file where the folder would be\n");
    const result<dailyBackup> failed = keepDailyBackup(history, {2025, 3, 4});
    ASSERT_FALSE(failed.ok());
    // The message must name what stood in the way.
    EXPECT_NE(failed.err().text.find("Backups"), std::string::npos) << failed.err().text;
    EXPECT_EQ(readFile(history), "now\n");
}

TEST(DailyBackup, MovingACopyIntoBackupsNeverReplacesOne) {
    tempFolder folder;
    const std::string history = folder.path("history.json");
    const std::string copy = folder.path("history (conflicted copy 2025-03-04 101010).json");
    writeFile(copy, "one\n");
    EXPECT_EQ(moveIntoBackups(copy, history).value(),
              folder.path("Backups/history (conflicted copy 2025-03-04 101010).json"));
    // The first move took the file away, so the same path can be filled again. The second copy
    // finds its name taken and gets " (2)" before the extension.
    writeFile(copy, "two\n");
    EXPECT_EQ(moveIntoBackups(copy, history).value(),
              folder.path("Backups/history (conflicted copy 2025-03-04 101010) (2).json"));
    EXPECT_EQ(readFile(folder.path("Backups/history (conflicted copy 2025-03-04 101010).json")), "one\n");
    // The copy was moved, so its old name must be gone.
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(copy)));
}

// On a volume without hard links the backup is a copy. Whatever a power loss keeps of its steps,
// the file under the backup's name is the history whole, or not there; once the backup was made,
// it is there, also when its folder was made for it.
TEST(DailyBackup, ACopyIsWholeOrAbsentAfterAPowerLossAtAnyMoment) {
    // Both starts are needed: when the folder is new, its own entry must reach the disk too, or
    // the finished backup would be lost with it.
    for (const bool folderThere : {false, true}) {
        testing::powerLossFiles disk;
        const std::string history = "/home/user/history.json";
        const std::string bytes(100'000, 'h');
        disk.haveFile(history, bytes);
        if (folderThere) {
            disk.haveFolder("/home/user/Backups");
        }
        const result<dailyBackup> made = keepDailyBackup(history, {2025, 3, 4}, disk);
        ASSERT_TRUE(made.ok()) << made.err().text;
        EXPECT_TRUE(made.value().made);
        // Makes sure that the backup was copied; with a hard link the checks below would say
        // nothing about copying.
        EXPECT_FALSE(made.value().linked);
        const std::string backup = "/home/user/Backups/history 2025-03-04.json";
        // The check is given a disk as a power loss may leave it, and whether all steps had been
        // done by then. It gives a complaint, or nothing when that state is acceptable.
        const auto verdict = disk.everyPowerLoss(
            [&](const testing::powerLossFiles::diskImage& image, bool allSteps) -> std::optional<std::string> {
                const auto kept = image.find(backup);
                if (kept != image.end() && kept->second.bytes != bytes) {
                    return "the backup holds " + std::to_string(kept->second.bytes.size()) + " bytes";
                }
                // A missing backup is acceptable while steps are outstanding, but not once all are
                // done.
                if (allSteps && kept == image.end()) {
                    return std::string("the backup was made but is not on the disk");
                }
                if (image.at(history).bytes != bytes) {
                    return std::string("the history changed");
                }
                return std::nullopt;
            });
        // The complaints are joined so that one failure shows them all, with the start that led to
        // them.
        std::string told;
        for (const std::string& c : verdict.complaints) {
            told += c + "\n";
        }
        EXPECT_TRUE(verdict.complaints.empty()) << (folderThere ? "folder there\n" : "folder made\n") << told;
    }
}

}  // namespace
}  // namespace lumbrel
