/*
 * Calls persist directly or lets clock ticks trigger it, then checks when a save is tried, what
 * the user is told and which file gets the ledger. Files, clock and message boxes are test doubles
 * shared through the fixture, so a failure or a lock is set on the files before the save that
 * should meet it. The tracker keeps four things between saves that the tests plant or read:
 * whether there are changes, the last error, the time of the last attempt and the path saved to.
 * The later tests change the history from outside during a run and check that the foreign file
 * survives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/history/history_codec.h"

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class autosave : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    // Counts files created since the start of the test. An attempt that fails at the replacing
    // step is counted too, which is how the retry test sees its failing retries.
    std::size_t saves() const { return files.created.size(); }
    // The error stays in force for all later saves until fixSaves removes it.
    void failSaves() { files.replaceFails = error{"The process cannot access the file because it is being used."}; }
    void fixSaves() { files.replaceFails.reset(); }
};

// Force overrides the missing changes: the file is written although dirty is false.
TEST_F(autosave, forcedSavesEvenWhenNothingChanged) {
    partAccess::setDirty(w, false);
    EXPECT_TRUE(w.tracking().persist(clock.now(), true));
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(files.exists(historyFile));
}

// True here means that this call did not fail, not that the history is on disk: with nothing to
// write, persist returns true even while an earlier error stands. It must not clear that error
// either, since no save has made up for it.
TEST_F(autosave, unforcedWithoutChangesSkipsAndGivesTrueEvenWhileFailing) {
    partAccess::setDirty(w, false);
    EXPECT_TRUE(w.tracking().persist(clock.now(), false));
    partAccess::setSaveErr(w, error{"earlier failure"});
    EXPECT_TRUE(w.tracking().persist(clock.now(), false));
    EXPECT_EQ(saves(), 0u);
    EXPECT_FALSE(w.tracking().saves().saveErr().ok()) << "the failure stays visible";
}

// The limit is inclusive: at 4.999 seconds the call returns true but writes nothing and leaves the
// changes marked as unsaved, and at exactly 5 seconds it writes and clears the mark.
TEST_F(autosave, unforcedSavesFiveSecondsAfterTheLastAttempt) {
    const struct {
        const char* label;
        duration sinceLastSave;
        bool saves;
    } cases[] = {
        {"4.999 seconds", milliseconds(4999), false},
        {"exactly 5 seconds", seconds(5), true},
        {"5.001 seconds", milliseconds(5001), true},
    };
    for (const auto& c : cases) {
        partAccess::setLastSave(w, clock.now());
        clock.advance(c.sinceLastSave);
        partAccess::setDirty(w, true);
        // The count of saves runs on through all three cases, so each case compares with its own
        // starting count.
        const std::size_t before = saves();
        EXPECT_TRUE(w.tracking().persist(clock.now(), false)) << c.label;
        EXPECT_EQ(saves() > before, c.saves) << c.label;
        EXPECT_EQ(w.tracking().saves().dirty(), !c.saves) << c.label;
    }
}

// A zero lastSave stands for no attempt yet. The five-second wait does not apply then, and the
// first change is written without delay.
TEST_F(autosave, theFirstUnforcedSaveWithChangesHappensAtOnce) {
    ASSERT_TRUE(w.tracking().saves().lastSave().isZero());
    partAccess::setDirty(w, true);
    w.tracking().persist(clock.now(), false);
    EXPECT_EQ(saves(), 1u);
}

// Success and failure both move lastSave. After the failure at 10:00:07 the next unforced save is
// due at 10:00:12, so a failing disk is not tried again on each tick.
TEST_F(autosave, theIntervalRunsFromTheEndOfTheLastAttempt) {
    partAccess::setDirty(w, true);
    clock.set("10:00:00");
    w.tracking().persist(clock.now(), true);
    EXPECT_EQ(w.tracking().saves().lastSave(), timeline::at("10:00:00"));
    failSaves();
    clock.set("10:00:07");
    w.tracking().persist(clock.now(), true);
    EXPECT_EQ(w.tracking().saves().lastSave(), timeline::at("10:00:07")) << "a failed attempt counts too";
}

// A forced save that fails opens a box each time, because the user asked for it. An unforced one
// opens a box only when no error is standing yet. In the last case the timer save finds no error
// and tells (1), then the forced save tells again (2); in the third case the forced save tells (1)
// and both retries stay quiet.
TEST_F(autosave, aFailureIsToldOnceUntilASaveSucceeds) {
    struct attempt {
        bool force;
        bool fails;
    };
    const struct {
        const char* label;
        std::vector<attempt> attempts;
        std::size_t alerts;
    } cases[] = {
        {"a success, then two failing timer saves", {{true, false}, {false, true}, {false, true}}, 1},
        {"two failing forced saves", {{true, true}, {true, true}}, 2},
        {"a failing forced save, then failing timer retries", {{true, true}, {false, true}, {false, true}}, 1},
        {"failing, succeeding, failing again", {{false, true}, {false, false}, {false, true}}, 2},
        {"a failing timer save, then a failing forced one", {{false, true}, {true, true}}, 2},
    };
    for (const auto& c : cases) {
        // An error left by the case before would silence this case's first timer failure, and its
        // boxes would be counted here.
        partAccess::setSaveErr(w, {});
        os.boxes.clear();
        for (const attempt& a : c.attempts) {
            // Five seconds and a fresh change make an unforced attempt due; without both it would
            // be skipped and would return true even where a failure is expected.
            clock.advance(seconds(5));
            partAccess::setDirty(w, true);
            if (a.fails) {
                failSaves();
            } else {
                fixSaves();
            }
            EXPECT_EQ(w.tracking().persist(clock.now(), a.force), !a.fails) << c.label;
            EXPECT_EQ(w.tracking().saves().dirty(), a.fails) << c.label;
            EXPECT_EQ(!w.tracking().saves().saveErr().ok(), a.fails) << c.label;
        }
        EXPECT_EQ(os.boxes.size(), c.alerts) << c.label;
    }
}

// The box joins a fixed sentence, a blank line and the error's own text, and belongs to the main
// window.
TEST_F(autosave, theAlertNamesTheError) {
    failSaves();
    w.tracking().persist(clock.now(), true);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text,
              "Could not save your tracking history. Keep the app open and retry.\n\n"
              "The process cannot access the file because it is being used.");
    EXPECT_EQ(os.boxes[0].flags, win::mbIconError);
    EXPECT_EQ(os.boxes[0].owner, w.windows().hwnd());
}

TEST_F(autosave, timerRetriesContinueUntilASaveSucceeds) {
    // A failing forced save, then ticks every second: retries at 5-second steps, quietly.
    begin(w, task{});
    failSaves();
    w.tracking().persist(clock.now(), true);
    // Taken after the forced failure has opened its box, so an equal count at the end proves that
    // the retries opened none.
    const std::size_t failedAttempts = os.boxes.size();
    std::vector<int> retriesAt;
    // Twelve ticks are enough for two retries, at seconds 5 and 10; a third would come at 15.
    for (int second = 1; second <= 12; ++second) {
        const std::size_t before = saves();
        tickAfter(seconds(1));
        if (saves() > before) {
            retriesAt.push_back(second);
        }
    }
    EXPECT_EQ(retriesAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(os.boxes.size(), failedAttempts);
    fixSaves();
    // The last attempt was at second 10 and the loop ended at 12, so this tick comes seven seconds
    // after it and is due.
    tickAfter(seconds(5));
    EXPECT_TRUE(w.tracking().saves().saveErr().ok());
    EXPECT_FALSE(w.tracking().saves().dirty());
}

// The footer is drawn from the outcome of the latest save, so renderTimer runs after each persist
// and before the text is read.
TEST_F(autosave, theFooterShowsAFailedSaveUntilOneSucceeds) {
    failSaves();
    w.tracking().persist(clock.now(), true);
    w.renderTimer(clock.now());
    EXPECT_EQ(shown(ids::footer), "Save failed. Use Stop or Quit to retry.");
    fixSaves();
    w.tracking().persist(clock.now(), true);
    w.renderTimer(clock.now());
    EXPECT_EQ(shown(ids::footer), "Local history / Idle after 5 minutes");
}

// Scanners, indexers and sync clients hold a freshly written file for a few milliseconds: the
// save waits that out (without sleeping here) and the user never sees a box for it.
TEST_F(autosave, aBriefLockIsWaitedOutWithoutABox) {
    begin(w, task{});
    files.briefLocks = 3;
    clock.set("09:00:30");
    EXPECT_TRUE(w.tracking().persist(clock.now(), true));
    EXPECT_TRUE(os.boxes.empty());
    EXPECT_TRUE(w.tracking().saves().saveErr().ok());
    // One pause is recorded for each of the three locks. The wait is over before persist returns,
    // so the call gives true and leaves no error behind.
    EXPECT_EQ(files.pauses.size(), 3u);
    EXPECT_EQ(savedHistory(), encodeHistory(w.tracking().ledger()));
}

// A lock that outlasts the waiting becomes an ordinary failure with the sharing violation's text.
// Once it is gone, the next forced save writes the full ledger.
TEST_F(autosave, aLastingLockIsToldAsBefore) {
    begin(w, task{});
    files.briefLocks = 1'000'000;
    EXPECT_FALSE(w.tracking().persist(clock.now(), true));
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "Could not save your tracking history. Keep the app open and retry.\n\n" +
                                    testFiles::sharingViolation().text);
    files.briefLocks = 0;
    EXPECT_TRUE(w.tracking().persist(clock.now(), true));
    EXPECT_EQ(savedHistory(), encodeHistory(w.tracking().ledger()));
}

// The history changes behind the tracker's back (another writer, a restored backup, a sync
// client): that file stays byte for byte as it is, the ledger goes beside it under a name the
// user is told once, and every later save of the run goes there too.
class changedBehindItsBack : public autosave {
protected:
    // A complete history with a task that this run does not have, so a merge or an overwrite would
    // show in the byte comparison.
    const std::string theirs = "{\"Version\":1,\"Tasks\":[{\"ID\":1,\"Name\":\"Theirs\"}],\"NextTaskID\":1}\n";
    const std::string beside = std::string(historyFolder) + "\\history (conflicted copy 2025-03-04 090007).json";

    // Expects a run begun at 09:00:00, the foreign file already in place, saves working again and
    // no boxes so far.
    void expectKeptAndSavedBeside() {
        // Ticks inside the box save again: they must neither touch the file nor open another box.
        os.whileBoxOpen = [&](const messageBoxCall&) { tickAfter(seconds(5)); };
        // Seven seconds after the attempt made at the start, so the tick's save is due. The time
        // also gives the 090007 in the expected name.
        clock.set("09:00:07");
        tick();

        EXPECT_EQ(files.read(historyFile), theirs);
        EXPECT_EQ(w.tracking().saves().savePath(), beside);
        ASSERT_EQ(os.boxes.size(), 1u);
        EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning);
        EXPECT_EQ(os.boxes[0].owner, w.windows().hwnd());
        EXPECT_EQ(os.boxes[0].text,
                  "Your tracking history was changed by another program while this app was running, so it was left "
                  "exactly as it is:\n\n" + std::string(historyFile) +
                      "\n\nThis app saves its tracking beside it from now on:\n\n" + beside +
                      "\n\nThe next start offers to merge it into your history.");

        // Three timer saves and the one at Stop must reuse the path already chosen; a new choice
        // each time would leave more copies and open more boxes.
        for (int i = 0; i < 3; ++i) {
            tickAfter(seconds(5));
        }
        stop(w);
        EXPECT_EQ(files.read(historyFile), theirs) << "never replaced";
        EXPECT_EQ(files.read(beside), encodeHistory(w.tracking().ledger())) << "every save goes beside";
        EXPECT_EQ(os.boxes.size(), 1u) << "told once";
        // Exactly two names: no second copy and no temporary file is left in the folder.
        EXPECT_EQ(files.filesIn(historyFolder),
                  (std::vector<std::string>{"history (conflicted copy 2025-03-04 090007).json", "history.json"}));
    }
};

TEST_F(changedBehindItsBack, theRunsOwnFileWasRewritten) {
    clock.set("09:00:00");
    begin(w, task{});
    // The run must have written its own file first, otherwise this would be the case of a file
    // appearing where there was none.
    ASSERT_TRUE(files.exists(historyFile));
    files.write(historyFile, theirs);
    expectKeptAndSavedBeside();
}

// The first save is made to fail so that the run knows of no history file. The box for that
// failure is cleared, because the shared check expects exactly one.
TEST_F(changedBehindItsBack, aFileAppearedWhereTheRunStartedWithoutOne) {
    clock.set("09:00:00");
    files.replaceFails = error{"not yet"};
    begin(w, task{});
    ASSERT_FALSE(files.exists(historyFile));
    os.boxes.clear();
    files.replaceFails.reset();
    files.write(historyFile, theirs);
    expectKeptAndSavedBeside();
}

// A volume that moves its files' times (FAT32 and exFAT at a daylight-saving change) changes the
// history's identity but not its bytes: saves go on into the history, nobody is told anything.
TEST_F(autosave, aFileWhoseTimesMovedIsStillTheRunsOwn) {
    clock.set("09:00:00");
    begin(w, task{});
    const std::filesystem::path onDisk = files.hostPath(historyFile);
    // Moves the time back an hour on the real file behind the test path; the bytes stay as the run
    // wrote them.
    std::filesystem::last_write_time(onDisk, std::filesystem::last_write_time(onDisk) - std::chrono::hours(1));
    clock.set("09:00:07");
    tick();
    tickAfter(seconds(5));
    EXPECT_TRUE(os.boxes.empty());
    // An empty savePath means that saves still go to the history itself.
    EXPECT_EQ(w.tracking().saves().savePath(), "");
    EXPECT_EQ(files.filesIn(historyFolder), std::vector<std::string>{"history.json"});
    stop(w);
    EXPECT_EQ(files.read(historyFile), encodeHistory(w.tracking().ledger()));
}

// The name beside is new when it is chosen; a file that takes it first is kept as well.
TEST_F(autosave, aFileThatTakesTheNameBesideIsKeptToo) {
    begin(w, task{});
    clock.set("09:00:07");
    const std::string firstChoice = std::string(historyFolder) + "\\history (conflicted copy 2025-03-04 090007).json";
    // Not a readable history at all: a foreign file is kept whatever it holds.
    files.write(historyFile, "theirs");
    files.beforeIdentify = [&](const std::string& path) {
        if (path == firstChoice) {
            files.beforeIdentify = nullptr;
            files.write(firstChoice, "a third program's");
        }
    };
    EXPECT_TRUE(w.tracking().persist(clock.now(), true));
    EXPECT_EQ(files.read(historyFile), "theirs");
    EXPECT_EQ(files.read(firstChoice), "a third program's");
    EXPECT_EQ(w.tracking().saves().savePath(), std::string(historyFolder) + "\\history (conflicted copy 2025-03-04 090007 2).json");
    EXPECT_EQ(files.read(w.tracking().saves().savePath()), encodeHistory(w.tracking().ledger()));
    ASSERT_EQ(os.boxes.size(), 1u);
    // The box must name the path that was really used, not the first choice that was lost.
    EXPECT_NE(os.boxes[0].text.find(w.tracking().saves().savePath() + "\n\nThe next start offers to merge it"),
              std::string::npos)
        << os.boxes[0].text;
}

}  // namespace
}  // namespace lumbrel::testing
