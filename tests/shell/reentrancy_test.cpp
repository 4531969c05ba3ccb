// Message boxes and the tray menu run modal loops that keep dispatching timer ticks and notices:
// the handlers below run while another one waits for the user.

#include <gtest/gtest.h>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

using win::wmWtsSessionChange;

class reentrancy : public shellTest {
protected:
    // Every test starts with a general session already running, saved while the disk still works.
    void SetUp() override {
        setUpWindow();
        begin(w, task{});
    }
    // Breaks only the last step of a save, so attempts still show up in files.created. The fault
    // stays until a test resets it.
    void failSaves() { files.replaceFails = error{"Access is denied."}; }
};

TEST_F(reentrancy, aTickDuringAFailedSavesAlertOpensNoSecondBox) {
    failSaves();
    int ticks = 0;
    os.whileBoxOpen = [&](const messageBoxCall&) {
        // Twelve seconds leave room for two retries of the failed save, and neither may open a box
        // of its own.
        for (int i = 0; i < 12; ++i) {
            tickAfter(seconds(1));
            ++ticks;
        }
    };
    clock.advance(seconds(1));
    w.tracking().pause(clock.now());
    // The handler runs for each box, so exactly 12 ticks also shows that no nested box started it
    // again.
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.mostOpenBoxes, 1);
    EXPECT_EQ(files.created.size(), 1u + 1u + 2u) << "begin, pause, and the two retries while the box was open";
}

// Unlike a retry on a tick, the save made when the session is locked reports its own failure even
// though pause's alert is still open. The lock is recorded all the same.
TEST_F(reentrancy, aForcedSaveFailingDuringTheBoxOpensASecondOne) {
    failSaves();
    os.whileBoxOpen = [&](const messageBoxCall&) {
        clock.advance(seconds(1));
        w.windowProc(w.windows().hwnd(), wmWtsSessionChange, 7, 0);  // the session is locked
    };
    clock.advance(seconds(1));
    w.tracking().pause(clock.now());
    EXPECT_EQ(os.boxes.size(), 2u);
    EXPECT_EQ(os.mostOpenBoxes, 2);
    EXPECT_TRUE(w.tracking().locked());
}

TEST_F(reentrancy, theWayBackArrivingWhileTheAwaySavesBoxIsOpenIsKept) {
    // 09:00 begin   09:00:04 away; the save fails and its box stays open while:
    //                 09:00:20 tick (still away: nothing sampled)
    //                 09:30:00 back, the user is here     09:30:01 tick
    //               the box closes                         09:30:02 tick
    // [Active--------)[Away----------------------------------)[Active ...
    using win::wmPowerBroadcast;
    // The member pointer lets both cases share the script while each checks its own flag. The
    // notice codes differ by message: 7 means resume for power events but lock for session events.
    const struct {
        const char* label;
        std::uint32_t message;
        wparam leave;
        wparam back;
        bool (trackingState::*flag)() const;
    } cases[] = {
        {"suspend, resume", wmPowerBroadcast, 4, 7, &trackingState::suspended},
        {"lock, unlock", wmWtsSessionChange, 7, 8, &trackingState::locked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own desktop, disk and tracker, so no flag or span of the first reaches
        // the second; the clock is shared and set back before the session begins.
        fakeDesktop desk;
        testFiles disk;
        tracker record{desk, clock, disk};
        buildWindow(record, desk, true);
        desk.tick = 10'000'000;
        desk.lastInput = 10'000'000;  // the user is at the machine whenever the probe looks
        clock.set("09:00:00");
        begin(record, task{});
        disk.replaceFails = error{"Access is denied."};
        desk.whileBoxOpen = [&](const messageBoxCall&) {
            clock.set("09:00:20");
            record.windowProc(record.windows().hwnd(), wmTimer, 1, 0);
            EXPECT_EQ(record.tracking().ledger().Current->End, timeline::at("09:00:04")) << "sampled while away";
            clock.set("09:30:00");
            // The notice of return is handled while the handler of the leave notice is still
            // waiting for its box. If that handler set its flag only after the save, it would
            // overwrite the return, and the tracker would stay away for good.
            record.windowProc(record.windows().hwnd(), c.message, c.back, 0);
            clock.set("09:30:01");
            record.windowProc(record.windows().hwnd(), wmTimer, 1, 0);
        };
        clock.set("09:00:04");
        record.windowProc(record.windows().hwnd(), c.message, c.leave, 0);
        EXPECT_EQ(desk.boxes.size(), 1u);
        EXPECT_FALSE((record.tracking().*c.flag)()) << "the way back was lost when the box closed";
        // The disk still fails, so another box at the next tick would replay the script and set
        // the clock back to 09:00:20.
        desk.whileBoxOpen = nullptr;
        clock.set("09:30:02");
        record.windowProc(record.windows().hwnd(), wmTimer, 1, 0);
        // The away span ends at 09:30:00, when the notice came, and not at the tick one second
        // later.
        EXPECT_EQ(timeline::spans(record.tracking().ledger()),
                  (std::vector<std::string>{"Active Unknown application 09:00:00..09:00:04", "Away 09:00:04..09:30:00",
                                            "Active Unknown application 09:30:00..09:30:02 open"}));
    }
}

TEST_F(reentrancy, aRetryThatSucceedsWhileTheBoxIsOpenLetsQuitFinish) {
    tickAfter(seconds(1));
    failSaves();
    // The disk recovers and the tick five seconds later retries the save, all before the box
    // closes. Quit must therefore judge by the state after the box and not by the failure that
    // opened it.
    os.whileBoxOpen = [&](const messageBoxCall&) {
        files.replaceFails.reset();
        tickAfter(seconds(5));
    };
    click(ids::quit);
    EXPECT_EQ(os.boxes.size(), 1u);
    EXPECT_TRUE(w.tracking().saves().saveErr().ok());
    EXPECT_TRUE(os.at(w.windows().hwnd()).destroyed) << "the save succeeded before persist gave its answer";
}

TEST_F(reentrancy, aSessionBegunInTheMiniTimerWhileQuitsSaveFailedIsEndedBeforeTheProgramEnds) {
    // 09:00 begin   09:00:01 tick   09:00:02 Quit: the save fails and its box stays open while
    //   the disk recovers, 09:00:03 Start in the mini timer (saved with its span open), 09:00:04 tick
    // the box closes: the second session is ended at its last sample and saved before the end.
    tickAfter(seconds(1));
    failSaves();
    os.whileBoxOpen = [&](const messageBoxCall&) {
        files.replaceFails.reset();
        clock.advance(seconds(1));
        // Start is sent to the mini timer's own window, which can still be used while the main
        // window waits for its box. The file then holds an open span, so quitting without a
        // further save would leave "Current" filled.
        w.windowProc(w.windows().mini(), wmCommand, ids::miniStart, 0);
        ASSERT_NE(savedHistory().find("\"Current\":{"), std::string::npos) << "begin saves its open span";
        tickAfter(seconds(1));
    };
    clock.advance(seconds(1));
    click(ids::quit);
    EXPECT_TRUE(os.at(w.windows().hwnd()).destroyed);
    EXPECT_FALSE(w.tracking().ledger().Current);
    const std::string saved = savedHistory();
    EXPECT_NE(saved.find("\"Current\":null"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"End\":\"2025-03-04T09:00:04Z\""), std::string::npos) << saved;
    EXPECT_EQ(timeline::spans(w.tracking().ledger()), (std::vector<std::string>{"Active notepad 09:00:00..09:00:02",
                                                                   "Active notepad 09:00:03..09:00:04"}));
}

TEST_F(reentrancy, aTickDuringACommandsBoxSamplesAndRenders) {
    ASSERT_TRUE(w.tracking().ledger().addTask("Inbox", false).ok());
    // The list has to be filled before row 0 can be selected, and Delete acts on the selected row.
    w.renderTasks();
    os.at(ctl(ids::taskList)).selection = 0;
    os.whileBoxOpen = [&](const messageBoxCall&) { tickAfter(seconds(1)); };
    os.boxAnswers = {win::idYes};
    click(ids::deleteTask);
    EXPECT_TRUE(w.tracking().ledger().Tasks.empty());
    EXPECT_EQ(w.tracking().ledger().Current->End, clock.now());
    EXPECT_EQ(shown(ids::miniSession), "00:00:01");
}

TEST_F(reentrancy, theTrayMenusCommandReadsTheStateAtChoiceTime) {
    // The menu opens while paused and offers "Resume"; while it is open the mini timer resumes the
    // session; the chosen entry (id 101) then pauses it again.
    clock.advance(seconds(1));
    w.tracking().pause(clock.now());
    // The menu returns just a command ID, and this one toggles between pause and resume. What it
    // does therefore depends on the session when the menu closes, not on the label shown when it
    // opened.
    os.menuChoice = ids::pause;
    os.whileMenuOpen = [&](const popupMenu& shown) {
        EXPECT_EQ(shown.entries.at(1).second, "Resume");
        clock.advance(seconds(1));
        click(ids::miniStart);
        tickAfter(seconds(1));
        ASSERT_EQ(w.tracking().ledger().Current->Kind, kind::active);
    };
    clock.advance(seconds(1));
    w.trayMenu();
    EXPECT_EQ(w.tracking().ledger().Current->Kind, kind::paused);
}

TEST_F(reentrancy, startGeneralChosenAfterASessionBeganMeanwhileChangesNothing) {
    // With no session the menu's choice would start general tracking; the handler then begins one
    // for Inbox before that choice is carried out.
    stop(w);
    os.menuChoice = ids::startGeneral;
    os.whileMenuOpen = [&](const popupMenu&) {
        ASSERT_TRUE(w.tracking().ledger().addTask("Inbox", false).ok());
        begin(w, task{1, "Inbox", false});
    };
    w.trayMenu();
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "Inbox") << "the session keeps its task";
}

TEST_F(reentrancy, quitChosenWhileASaveAlertIsOpenEndsTheProgramOnce) {
    failSaves();
    os.whileBoxOpen = [&](const messageBoxCall&) {
        files.replaceFails.reset();
        click(ids::quit);
    };
    clock.advance(seconds(1));
    w.tracking().pause(clock.now());
    // Quit runs to its end inside pause's box, so when the box returns, pause continues after the
    // windows are gone and must not end the program again. The mini timer goes before the main
    // window.
    EXPECT_EQ(os.calls("destroyWindow"), (std::vector<std::string>{"destroyWindow mini", "destroyWindow main"}));
    EXPECT_EQ(os.calls("postQuitMessage").size(), 1u);
}

}  // namespace
}  // namespace lumbrel::testing
