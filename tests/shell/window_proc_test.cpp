/*
 * Sends window messages to the tracker's window procedure and checks the answer, the recorded
 * desktop calls, the saves and the resulting time spans. The messages cover closing and destroying
 * windows, the end of the Windows session, power and lock notices, commands, timer ticks, the tray
 * icon and requests to show the main window. The main window and the mini timer share one
 * procedure, so several tests send the same message to both and expect different or equal
 * treatment. Locking, disconnecting and suspending each hold back sampling until they are lifted,
 * and the tests follow this through the spans in the ledger.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

using messages::showRequest;
using messages::trayCallback;
using win::wmClose;
using win::wmCtlColorStatic;
using win::wmDestroy;
using win::wmEndSession;
using win::wmPowerBroadcast;
using win::wmQueryEndSession;
using win::wmWtsSessionChange;

// `send` and `sendToMini` call the procedure directly, without a message queue, so its effects are
// complete when they return. The checks on the log look at everything since it was last cleared; a
// test that wants to judge one message clears `os.log` right before it.
class windowProc : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    lresult send(std::uint32_t message, wparam wp = 0, lparam lp = 0) { return w.windowProc(w.windows().hwnd(), message, wp, lp); }
    lresult sendToMini(std::uint32_t message, wparam wp = 0, lparam lp = 0) {
        return w.windowProc(w.windows().mini(), message, wp, lp);
    }
    // Counts attempts, not successes: a new file is made before the old history is replaced, so a
    // save that fails at the replacement is counted as well.
    std::size_t saves() const { return files.created.size(); }
    // Rendering after a command enables or disables controls, so this call in the log is the sign
    // that a command went through.
    bool commandRan() const { return !os.calls("enableWindow").empty(); }
    // A sample asks for the time of the last input, and a tick or notice that is held back never
    // gets that far.
    bool sampled() const { return !os.calls("lastInputTick").empty(); }
};

TEST_F(windowProc, destroyingTheMainWindowEndsTheLoop) {
    const windowHandle destroyedMini = w.windows().mini();
    EXPECT_EQ(sendToMini(wmDestroy), 0);
    // Both windows arrive at the same handler, so it has to tell them apart: only the main
    // window's destruction may post the quit message. For the mini timer it forgets the handle,
    // which lets the next opening create a new window instead of showing a dead one.
    EXPECT_FALSE(os.quitPosted) << "the mini timer's destruction does not end the program";
    EXPECT_EQ(w.windows().mini(), windowHandle{}) << "the record kept a destroyed window";
    w.open(clock.now());
    EXPECT_NE(w.windows().mini(), windowHandle{});
    EXPECT_NE(w.windows().mini(), destroyedMini) << "a new mini timer is made";
    EXPECT_TRUE(os.at(w.windows().mini()).visible);
    EXPECT_EQ(send(wmDestroy), 0);
    EXPECT_EQ(os.calls("postQuitMessage"), std::vector<std::string>{"postQuitMessage 0"});
    EXPECT_TRUE(os.calls("defWindowProc").empty());
}

TEST_F(windowProc, closingCollapsesOpensOrQuits) {
    const struct {
        const char* label;
        bool toMini;
        bool miniCreates;
        bool trayAdded;
        bool mainVisible;
        bool quits;
    } cases[] = {
        {"the main window collapses to the mini timer", false, true, true, false, false},
        {"the mini timer opens the main window", true, true, true, true, false},
        {"no mini timer, but a tray icon: nothing", false, false, true, true, false},
        {"neither mini timer nor tray icon: quit", false, false, false, true, true},
    };
    // Each case gets its own desktop, disk and tracker, since one of them quits and destroys its
    // windows. The desktop and the disk are declared before the tracker that refers to them, so
    // they outlive it.
    for (const auto& c : cases) {
        fakeDesktop desk;
        testFiles disk;
        tracker record{desk, clock, disk};
        if (!c.miniCreates) {
            // The refusal has to be in place before `buildWindow`, which is when the mini timer is
            // made.
            desk.refuseWindow = [](const windowSpec& s) { return s.Title == u"Lumbrel"; };
        }
        buildWindow(record, desk, true);
        partAccess::setTrayAdded(record, c.trayAdded);
        // The main window starts in the state opposite to the one a collapse or an opening should
        // bring, so its visibility afterwards shows that the message did the work.
        desk.showWindow(record.windows().hwnd(), c.toMini ? 0 : 5);
        const lresult result = record.windowProc(c.toMini ? record.windows().mini() : record.windows().hwnd(), wmClose, 0, 0);
        EXPECT_EQ(result, 0) << c.label;
        EXPECT_TRUE(desk.calls("defWindowProc").empty()) << c.label << ": closing never destroys by itself";
        // In the quitting case the table's `mainVisible` has no say: a destroyed window is not
        // visible, so the expectation becomes false.
        EXPECT_EQ(desk.at(record.windows().hwnd()).visible, c.mainVisible && !c.quits) << c.label;
        EXPECT_EQ(desk.at(record.windows().hwnd()).destroyed, c.quits) << c.label;
        if (record.windows().mini()) {
            EXPECT_TRUE(desk.at(record.windows().mini()).visible) << c.label << ": the mini timer stays";
        }
        EXPECT_EQ(disk.created.empty(), !c.quits) << c.label << ": only quitting saves";
    }
}

TEST_F(windowProc, endOfTheWindowsSessionSavesALastSample) {
    begin(w, task{});
    clock.advance(seconds(2));
    std::size_t before = saves();
    // The answer 1 lets Windows go on with ending the session. The save happens already at the
    // question, with a sample first, so the two seconds since `begin` are in the file.
    EXPECT_EQ(send(wmQueryEndSession), 1) << "the session may end";
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(w.tracking().ledger().Current->End, clock.now());

    clock.advance(seconds(2));
    before = saves();
    // The follow-up message tells in wParam whether the session really ends. With 0 another
    // program or the user stopped it, and nothing needs to be written.
    EXPECT_EQ(send(wmEndSession, 0), 0);
    EXPECT_EQ(saves(), before) << "wParam 0: the session goes on";
    EXPECT_EQ(send(wmEndSession, 1), 0);
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(w.tracking().ledger().Current->End, clock.now());
}

// The end of the Windows session and power notices reach every top-level window of the tracker:
// the main window, the mini timer, the Correct window, the prompt after an absence. The history
// is saved once for each event however many of them are open, within the seconds Windows grants.
TEST_F(windowProc, theSessionsEndAndASuspendSaveOnceWhateverWindowsAreOpen) {
    // Messages sent with this number and wParam, to whichever window.
    const auto notices = [this](std::uint32_t message, wparam wp) {
        // A logged call ends in message number, wParam and lParam. The leading space keeps a
        // longer number that merely ends in the same digits from matching.
        const std::string tail = " " + std::to_string(message) + " " + std::to_string(wp) + " 0";
        std::size_t n = 0;
        for (const std::string& call : os.calls("sendMessage")) {
            n += call.ends_with(tail) ? 1 : 0;
        }
        return n;
    };
    // Saves as the history file is replaced by one written whole.
    std::size_t replaced = 0;
    // Here a save is counted when the replacement of a file begins, in place of the fixture's
    // count of created files, which this local `saves` hides.
    files.duringReplace = [&replaced] { ++replaced; };
    const auto saves = [&replaced] { return replaced; };
    begin(w, task{});
    // The stages add up: no window is closed in between, so the count of windows asked grows from
    // 2 to 3 to 4 while the count of saves per event stays at one.
    const struct {
        const char* label;
        std::function<void()> opening;
        std::size_t windows;
    } stages[] = {
        {"the main window and the mini timer", [] {}, 2},
        {"and the Correct window", [this] { click(ids::correct); }, 3},
        {"and the prompt after an absence",
         [this] {
             // Ten minutes locked are an absence long enough for the tracker to ask about it after
             // the unlock, which opens the fourth window.
             send(wmWtsSessionChange, win::wtsSessionLock);
             clock.advance(std::chrono::minutes(10));
             send(wmWtsSessionChange, win::wtsSessionUnlock);
             ASSERT_TRUE(w.prompt().isOpen());
         },
         4},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.label);
        stage.opening();
        clock.advance(seconds(2));
        std::size_t before = saves();
        os.log.clear();
        os.sessionEnd(false);
        EXPECT_EQ(notices(wmQueryEndSession, 0), stage.windows) << "every window is asked";
        EXPECT_EQ(saves(), before + 1) << "asked, then the session goes on";
        clock.advance(seconds(2));
        // Now each window gets the question and then the news that the session ends. Both belong
        // to one event: from `before`, the first round made one save and this one adds a single
        // further save, hence 2.
        os.sessionEnd(true);
        EXPECT_EQ(saves(), before + 2) << "asked, then it ends";
        EXPECT_EQ(w.tracking().ledger().Current->End, clock.now()) << "with a last sample";
        before = saves();
        os.log.clear();
        os.powerNotice(win::pbtApmSuspend);
        EXPECT_EQ(notices(wmPowerBroadcast, win::pbtApmSuspend), stage.windows);
        EXPECT_EQ(saves(), before + 1) << "one suspend, one save";
        EXPECT_TRUE(w.tracking().suspended());
        // While suspended no time is sampled. The resume clears the flag, but leaves the count of
        // saves where the suspend put it.
        clock.advance(std::chrono::minutes(1));
        os.powerNotice(win::pbtApmResumeAutomatic);
        EXPECT_EQ(saves(), before + 1) << "resuming samples, and saves on the next due tick";
        EXPECT_FALSE(w.tracking().suspended());
    }
}

// A save that fails as the session ends opens no box: nobody is there to answer it and Windows
// waits for none. The failure stays in the footer, should the session go on; when the session
// really ends, the save is tried once more.
TEST_F(windowProc, aSaveFailingAsTheSessionEndsOpensNoBox) {
    begin(w, task{});
    // The error stays in force for the rest of the test, so each later save fails too.
    files.replaceFails = error{"The process cannot access the file because it is being used."};
    clock.advance(seconds(2));
    std::size_t before = saves();
    os.sessionEnd(false);
    EXPECT_TRUE(os.boxes.empty());
    EXPECT_EQ(saves(), before + 1);
    EXPECT_FALSE(w.tracking().saves().saveErr().ok());
    tickAfter(seconds(1));
    EXPECT_EQ(shown(ids::footer), "Save failed. Use Stop or Quit to retry.");
    // The count is read again after the tick, so that only the attempts made as the session ends
    // are measured.
    before = saves();
    os.sessionEnd(true);
    EXPECT_TRUE(os.boxes.empty());
    // After a successful save the final message would add none, as the test before shows. Here the
    // first attempt failed, so the final message tries again: two attempts for one event.
    EXPECT_EQ(saves(), before + 2) << "asked, and told that it ends after a failed save";
}

TEST_F(windowProc, commandsPassOnlyClicksAndThePeriodListsSelectionChange) {
    // The low word of wParam is the control's id and the high word its notification code. A button
    // click has code 0, so a bare id counts as a click; this is why even the unknown id 5 passes.
    // The other codes come from lists and edit controls while they are being used, and must not
    // run the command of the same id.
    const struct {
        const char* label;
        wparam wp;
        bool passes;
    } cases[] = {
        {"a click on a button", ids::refresh, true},
        {"a click on any id", 5, true},
        {"the period list's selection change", (win::cbnSelChange << 16) | ids::periodList, true},
        {"a selection change of another control", (win::cbnSelChange << 16) | ids::taskList, false},
        {"another notification of the period list", (win::cbnSetFocus << 16) | ids::periodList, false},
        {"an edit control's change notification", (win::enChange << 16) | ids::taskName, false},
    };
    for (const auto& c : cases) {
        os.log.clear();
        EXPECT_EQ(send(wmCommand, c.wp), 0) << c.label;
        EXPECT_EQ(commandRan(), c.passes) << c.label;
    }
}

TEST_F(windowProc, aTickSamplesSavesWhenDueAndRenders) {
    begin(w, task{});
    clock.advance(seconds(5));
    os.log.clear();
    const std::size_t before = saves();
    // Five seconds after the start a save is due, so this one tick samples, saves and renders.
    // Sampling must come first, or the texts would show the state of the tick before instead of
    // 00:00:05.
    EXPECT_EQ(w.windowProc(w.windows().mini(), wmTimer, 99, 0), 0) << "whichever window and timer id";
    EXPECT_EQ(saves(), before + 1);
    const std::vector<std::string> order = os.calls({"lastInputTick", "setWindowText"});
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "lastInputTick");
    EXPECT_EQ(shown(ids::miniSession), "00:00:05");
}

TEST_F(windowProc, staticTextsGetTheTrackersColours) {
    // wParam is the device context to colour, logged in decimal: 0xDC is 220. The returned brush
    // fills the control's background, while the background colour set on the context goes behind
    // the letters, so both are needed for an even surface.
    EXPECT_EQ(send(wmCtlColorStatic, 0xDC, static_cast<lparam>(ctl(ids::status).word())),
              static_cast<lresult>(w.windows().brush().word()));
    EXPECT_EQ(os.log, (std::vector<std::string>{"setTextColor 220 " + std::to_string(win::staticTextColour),
                                                "setBkColor 220 " + std::to_string(win::backgroundColour)}));
}

TEST_F(windowProc, powerNoticesAnswerTrue) {
    const struct {
        const char* label;
        wparam notice;
        bool suspendedAfter;
        bool samples;
    } cases[] = {
        {"suspend", 4, true, true},
        {"resume from suspend", 7, false, true},
        {"automatic resume", 18, false, true},
        {"battery low", 9, false, false},
        {"power status change", 10, false, false},
    };
    begin(w, task{});
    // The cases run in order on one session: the first sets the flag, the second clears it, and
    // the third arrives with the flag already clear and samples all the same. The last two leave
    // everything alone, yet still have to answer 1.
    for (const auto& c : cases) {
        clock.advance(seconds(1));
        os.log.clear();
        EXPECT_EQ(send(wmPowerBroadcast, c.notice), 1) << c.label;
        EXPECT_EQ(w.tracking().suspended(), c.suspendedAfter) << c.label;
        EXPECT_EQ(sampled(), c.samples) << c.label;
    }
}

TEST_F(windowProc, suspendMarksAwayBeforeTheFlagAndResumeSamplesAfterClearingIt) {
    // 09:00 begin   09:00:01 suspend   (asleep)   09:30:00 resume, the user is back
    // [Active-------)[Away----------------------------)[Active ...
    begin(w, task{});
    clock.set("09:00:01");
    // The suspend notice takes its own sample, which closes the active span and opens the Away
    // one. That has to come before the flag is set, because the flag blocks sampling.
    send(wmPowerBroadcast, 4);
    EXPECT_EQ(timeline::spans(w.tracking().ledger()),
              (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:00:01 open"}));
    clock.set("09:10:00");
    tick();
    EXPECT_EQ(w.tracking().ledger().Current->End, timeline::at("09:00:01")) << "no sample while suspended";
    clock.set("09:30:00");
    // The flag is cleared first here, or the sample that follows would be refused. That sample
    // stretches the Away span over the whole sleep, to 09:30:00, and starts the active one.
    send(wmPowerBroadcast, 7);
    EXPECT_EQ(timeline::spans(w.tracking().ledger()),
              (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:30:00",
                                        "Active notepad 09:30:00..09:30:00 open"}));
}

TEST_F(windowProc, lockedAndSuspendedAreIndependent) {
    // lock, suspend, resume: still locked, no sample until the unlock.
    begin(w, task{});
    clock.set("09:00:01");
    EXPECT_EQ(send(wmWtsSessionChange, 7), 0);
    EXPECT_TRUE(w.tracking().locked());
    clock.set("09:00:02");
    // The suspend finds the session locked and adds no sample, so the Away span still ends at
    // 09:00:01. The resume lifts only its own flag.
    send(wmPowerBroadcast, 4);
    clock.set("09:20:00");
    os.log.clear();
    send(wmPowerBroadcast, 18);
    EXPECT_FALSE(w.tracking().suspended());
    EXPECT_TRUE(os.calls("lastInputTick").empty()) << "still locked";
    EXPECT_EQ(w.tracking().ledger().Current->End, timeline::at("09:00:01"));
    clock.set("09:25:00");
    EXPECT_EQ(send(wmWtsSessionChange, 8), 0);
    EXPECT_FALSE(w.tracking().locked());
    // Away runs to the unlock at 09:25:00 and not to the resume at 09:20:00, since time counts
    // again only when neither reason holds.
    EXPECT_EQ(timeline::spans(w.tracking().ledger()),
              (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:25:00",
                                        "Active notepad 09:25:00..09:25:00 open"}));
    os.log.clear();
    EXPECT_EQ(send(wmWtsSessionChange, 5), 0) << "other session notices do nothing";
    EXPECT_TRUE(os.log.empty());
}

// A session can leave this user without being locked: another user takes the console (fast user
// switching), a Remote Desktop connection ends, or one from elsewhere takes the console's place.
// Time disconnected is Away as a locked one is, and input meanwhile (another user at the keyboard)
// never ends it: only the notice that gives the session back does, once nothing else holds it.
//
// notices  09:00 begin  09:00:01 leave  ...input every second...  09:20:00 back (input)
// spans    [Active----)[Away-------------------------------------)[Active ...
TEST_F(windowProc, aSessionDisconnectedOrLockedIsAwayWhateverInputArrives) {
    using step = std::pair<const char*, wparam>;
    // The last two cases have two reasons at once, lifted in either order: the first notice back,
    // at 09:10:00, must not end the absence. A disconnect need not be lifted by its own
    // counterpart: leaving the console and coming back over Remote Desktop also gives the session
    // back.
    const struct {
        const char* label;
        std::vector<step> leave;
        std::vector<step> back;  // the last one gives the session back
    } cases[] = {
        {"locked", {{"09:00:01", win::wtsSessionLock}}, {{"09:20:00", win::wtsSessionUnlock}}},
        {"another user on the console", {{"09:00:01", win::wtsConsoleDisconnect}}, {{"09:20:00", win::wtsConsoleConnect}}},
        {"Remote Desktop disconnected", {{"09:00:01", win::wtsRemoteDisconnect}}, {{"09:20:00", win::wtsRemoteConnect}}},
        {"taken over from a remote desk", {{"09:00:01", win::wtsConsoleDisconnect}}, {{"09:20:00", win::wtsRemoteConnect}}},
        {"fast user switching with a lock",
         {{"09:00:01", win::wtsSessionLock}, {"09:00:02", win::wtsConsoleDisconnect}},
         {{"09:10:00", win::wtsConsoleConnect}, {"09:20:00", win::wtsSessionUnlock}}},
        {"locked after the disconnect, unlocked before the connect",
         {{"09:00:01", win::wtsRemoteDisconnect}, {"09:00:02", win::wtsSessionLock}},
         {{"09:10:00", win::wtsSessionUnlock}, {"09:20:00", win::wtsRemoteConnect}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The clock goes back to 09:00:00 for every case, so the previous case's ledger, with its
        // later times, has to be replaced first.
        w.tracking().ledger() = ledger{};
        clock.set("09:00:00");
        begin(w, task{});
        for (const step& s : c.leave) {
            clock.set(s.first);
            EXPECT_EQ(send(wmWtsSessionChange, s.second), 0);
        }
        for (std::size_t i = 0; i < c.back.size(); ++i) {
            // Someone types all along; every tick sees input a moment ago.
            while (clock.now() < timeline::at(c.back[i].first)) {
                tickAfter(seconds(1));
                idleFor(seconds(0));
            }
            // The last notice is held back, so that the spans can be checked just before it
            // arrives.
            if (i + 1 < c.back.size()) {
                EXPECT_EQ(send(wmWtsSessionChange, c.back[i].second), 0);
            }
        }
        // In the simplest cases 1199 ticks, one a second from 09:00:01 to 09:20:00, have seen
        // fresh input by now. None of them may have moved the end of the open Away span; only the
        // notice below does.
        EXPECT_EQ(timeline::spans(w.tracking().ledger()),
                  (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:00:01 open"}));
        EXPECT_EQ(send(wmWtsSessionChange, c.back.back().second), 0);
        EXPECT_FALSE(w.tracking().locked());
        EXPECT_FALSE(w.tracking().disconnected());
        EXPECT_EQ(timeline::spans(w.tracking().ledger()),
                  (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:20:00",
                                            "Active notepad 09:20:00..09:20:00 open"}));
        stop(w);
    }
}

// The icon reports mouse and keyboard events in lParam, and only its low word is the message. The
// case with 5 in the high word checks that the rest is masked off. Acting on the release and not
// on the press keeps one click from counting twice.
TEST_F(windowProc, trayCallbacksByMouseMessage) {
    const struct {
        const char* label;
        lparam mouse;
        bool menu;
        bool opens;
    } cases[] = {
        {"context menu key", win::wmContextMenu, true, false},
        {"right button up", win::wmRButtonUp, true, false},
        {"right button up, with other bits in the high word", (5 << 16) | win::wmRButtonUp, true, false},
        {"left button up", win::wmLButtonUp, false, true},
        {"left double click", win::wmLButtonDblClk, false, true},
        {"mouse move", win::wmMouseMove, false, false},
        {"left button down", win::wmLButtonDown, false, false},
        {"right button down", win::wmRButtonDown, false, false},
    };
    for (const auto& c : cases) {
        os.log.clear();
        EXPECT_EQ(send(trayCallback, 1, c.mouse), 0) << c.label;
        EXPECT_EQ(!os.calls("createPopupMenu").empty(), c.menu) << c.label;
        // Opening the window and showing the menu both bring the main window to the foreground, so
        // this call alone does not tell which of them happened.
        EXPECT_EQ(!os.calls("setForegroundWindow").empty(), c.menu || c.opens) << c.label;
        // The double click finds the window already shown by the case before it, and the call to
        // show it is expected nevertheless.
        EXPECT_EQ(os.calls("showWindow").size() > 0 &&
                      os.calls("showWindow").front() == "showWindow main " + std::to_string(win::swShow),
                  c.opens)
            << c.label;
    }
}

// Hidden to the tray and shown again by any way of opening it, the main window comes back as the
// user left it: maximised stays maximised, and a minimised one is restored as it was before.
TEST_F(windowProc, theMainWindowComesBackAsItWasLeft) {
    const struct {
        const char* label;
        std::vector<int> userShows;  // what the user made of the window before it was hidden
        int comesBack;
    } states[] = {
        {"normal", {}, win::swShowNormal},
        {"maximised", {win::swShowMaximized}, win::swShowMaximized},
        {"minimised from maximised", {win::swShowMaximized, win::swMinimize}, win::swShowMaximized},
        {"minimised from normal", {win::swMinimize}, win::swShowNormal},
    };
    const struct {
        const char* label;
        std::function<void()> open;
    } ways[] = {
        {"a click on the tray icon", [&] { send(trayCallback, 1, win::wmLButtonUp); }},
        {"a second start", [&] { send(showRequest); }},
        {"the tray menu's Open", [&] { w.command(ids::openMain, clock.now()); }},
        {"the mini timer's Open", [&] { w.command(ids::miniOpen, clock.now()); }},
        {"closing the mini timer", [&] { sendToMini(wmClose); }},
    };
    const windowHandle main = w.windows().hwnd();
    // Every state is combined with every way of opening, 4 by 5, because all five ways must bring
    // back the same window state.
    for (const auto& state : states) {
        for (const auto& way : ways) {
            // Brings the window back to normal size, since the round before may have left it
            // maximised. The user's steps are then replayed from this known start.
            os.showWindow(main, win::swRestore);
            for (const int shown : state.userShows) {
                os.showWindow(main, shown);
            }
            // Collapsing hides the window, and the state it had must survive this. For a minimised
            // window the state before minimising counts: maximised, then minimised, comes back
            // maximised.
            click(ids::collapse);
            ASSERT_FALSE(os.at(main).visible) << state.label;
            way.open();
            EXPECT_TRUE(os.at(main).visible) << state.label << ", " << way.label;
            EXPECT_EQ(os.at(main).showState, state.comesBack) << state.label << ", " << way.label;
        }
    }
}

TEST_F(windowProc, aShowRequestOpensTheMainWindow) {
    os.showWindow(w.windows().hwnd(), win::swHide);
    EXPECT_EQ(sendToMini(showRequest), 0) << "either window answers it";
    EXPECT_TRUE(os.at(w.windows().hwnd()).visible);
}

// The taskbar's message goes to all top-level windows, so the mini timer gets it too. If it were
// handled there as well, the icon would be added twice.
TEST_F(windowProc, taskbarCreatedReaddsTheIconThroughTheMainWindowOnly) {
    partAccess::setTaskbarCreated(w, 0xC123);
    EXPECT_EQ(sendToMini(0xC123), fakeDesktop::defaultResult);
    EXPECT_TRUE(os.tray.empty());
    EXPECT_EQ(send(0xC123), 0);
    ASSERT_EQ(os.tray.size(), 1u);
    EXPECT_EQ(os.tray[0].command, 0u);
    EXPECT_EQ(os.tray[0].icon.Tip, u"Orvane Lumbrel by Mirt");

    // Registering the message yields 0 on failure, and 0 is also the number of the empty message,
    // which the tray menu posts to the main window each time it closes. Without this exception
    // each of those would add the icon again.
    partAccess::setTaskbarCreated(w, 0);
    EXPECT_EQ(send(0), fakeDesktop::defaultResult) << "a failed registration matches nothing";
    EXPECT_EQ(os.tray.size(), 1u);
}

TEST_F(windowProc, everythingElseGoesToTheDefaultProcedure) {
    // The two parameters differ from each other and from 0, so the log would show them swapped or
    // dropped on their way to the default procedure, whose result must come back unchanged.
    EXPECT_EQ(send(win::wmNcHitTest, 7, 9), fakeDesktop::defaultResult);
    EXPECT_EQ(os.log, std::vector<std::string>{"defWindowProc main " + std::to_string(win::wmNcHitTest) + " 7 9"});
}

}  // namespace
}  // namespace lumbrel::testing
