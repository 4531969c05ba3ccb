/*
 * Saves the history under a hand-set clock and checks when the file as it stood is kept as a
 * backup, and what the user is told when that fails. Nothing waits for real time: a test moves the
 * clock, saves, and looks for the backup named after the new date.
 */
#include <gtest/gtest.h>

#include "ledger/history/backups.h"
#include "shell/win32_values.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

class dailyBackups : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    void save() {
        // Marked dirty by hand, so the save does not depend on a change to the ledger before it.
        partAccess::setDirty(w, true);
        w.tracking().persist(clock.now(), true);
    }
    // The name follows the clock at the moment of the call, so after a 24-hour advance it means
    // another file.
    std::string backupOfToday() { return backupPath(historyFile, localDateOf(clock.now())); }
};

// day 1   10:00 save (no file before it)   10:00:05 save
// day 2   10:00 save: first of the day -> Backups\history <day 2>.json holds day 1's last save
//         10:00:05 save: the backup stays as it was
TEST_F(dailyBackups, theFirstSaveOfEachLocalDayKeepsTheHistoryAsItStood) {
    clock.set("10:00:00");
    save();
    EXPECT_FALSE(files.exists(backupOfToday())) << "no history before the first save: nothing to keep";
    clock.advance(seconds(5));
    save();
    const std::string dayOne = savedHistory();
    EXPECT_FALSE(files.exists(backupOfToday())) << "one look a day";

    // The new task makes day 2's bytes differ from day 1's, so the backup can be told from a copy
    // of the new save.
    clock.advance(hours(24));
    (void)w.tracking().ledger().addTask("Something new", false);
    save();
    ASSERT_TRUE(files.exists(backupOfToday()));
    EXPECT_EQ(files.read(backupOfToday()), dayOne);
    EXPECT_NE(savedHistory(), dayOne);
    clock.advance(seconds(5));
    save();
    EXPECT_EQ(files.read(backupOfToday()), dayOne);
    EXPECT_TRUE(os.boxes.empty());
}

TEST_F(dailyBackups, aBackupThatCannotBeMadeIsToldOnceAndSavingGoesOn) {
    clock.set("10:00:00");
    save();
    files.linkOrCopyFails = error{"There is not enough space on the disk.", 112};
    // The failure stays set, so three days' first saves meet it, yet one box is expected in all.
    for (int day = 0; day < 3; ++day) {
        clock.advance(hours(24));
        save();
        EXPECT_TRUE(w.tracking().saves().saveErr().ok()) << "day " << day;
    }
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning);
    EXPECT_EQ(os.boxes[0].text,
              "Could not keep today's backup of your tracking history. Tracking and saving go on.\n\n"
              "There is not enough space on the disk.");
    // Earlier failures must not switch backups off for later days.
    files.linkOrCopyFails.reset();
    clock.advance(hours(24));
    save();
    EXPECT_TRUE(files.exists(backupOfToday()));
}

}  // namespace
}  // namespace lumbrel::testing
