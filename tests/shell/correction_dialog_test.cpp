// The Correct window and the prompt after an absence on the fake desktop: what they show, what
// their buttons and keys change in the ledger and the file, and undo, newest first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/contract/queued.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/timeline.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using timeline::at;

// Between the tasks and the kinds in the Count as list.
const std::string kindsLine =
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

// "Active Email notepad 08:00:00..08:30:00": Kind, label, application, Start..End.
std::vector<std::string> spanLines(const ledger& l) {
    std::vector<std::string> out;
    for (const entry& e : l.History) {
        std::string line = std::string(kindText(e.Kind)) + " " + std::string(label(e));
        if (!e.App.empty()) {
            line += " " + e.App.str();
        }
        out.push_back(line + " " + timeline::clockText(e.Start) + ".." + timeline::clockText(e.End));
    }
    return out;
}

// A tracker with one task, Email, and three spans recorded under no task. Tests act on the window
// by sending it the messages Windows would send, then look at the fields, at the ledger through
// recorded() and at the file through savedHistory(). Spans are put straight into the ledger, so
// SetUp saves them itself.
class correctionWindow : public shellTest {
protected:
    std::int64_t email = 0;

    // The morning as recorded:
    //   08:00          08:30          08:45          09:00 (now, no session)
    //   [Active notepad)[Idle         )[Active notepad)
    //    general         general        general
    void SetUp() override {
        setUpWindow();
        ledger& l = w.tracking().ledger();
        ASSERT_TRUE(l.addTask("Email", false).ok());
        email = l.Tasks.back().ID;
        l.History.push_back(piece(kind::active, "notepad", "08:00:00", "08:30:00"));
        l.History.push_back(piece(kind::idle, "", "08:30:00", "08:45:00"));
        l.History.push_back(piece(kind::active, "notepad", "08:45:00", "09:00:00"));
        // Half a minute past the last span: the fields offer whole minutes up to 09:00, while the
        // 30 seconds after it count as untracked time that has already passed.
        clock.set("09:00:30");
        // Saved here so that the file holds the morning before a test starts, and can be compared
        // with the file after a correction is undone.
        w.tracking().persist(clock.now(), true);
        os.log.clear();
    }

    static entry piece(spanKind k, std::string_view app, std::string_view from, std::string_view to) {
        return timeline::span(k, app, from, to);
    }

    windowHandle dialog() const { return w.correction().hwnd(); }
    // A command from a control of the Correct window or the prompt, as the window procedure gets it.
    void press(windowHandle top, int id) { w.windowProc(top, wmCommand, static_cast<wparam>(id), 0); }
    // The user types into a field, which tells its window (EN_CHANGE).
    void typeInto(int id, std::u16string_view text) {
        os.type(ctl(id), text);
        // WM_COMMAND from a control carries its ID in the low word of wParam, the notification
        // code in the high word and its handle in lParam. The text is set first, because the
        // summary is worked out from the field while this call runs.
        w.windowProc(dialog(), wmCommand, static_cast<wparam>(id) | (static_cast<wparam>(win::enChange) << 16),
                     static_cast<lparam>(ctl(id).word()));
    }
    void choose(std::string_view row) {
        const std::vector<std::string> rows = os.rowsOf(ctl(ids::correctAsList));
        const auto found = std::find(rows.begin(), rows.end(), row);
        // A failed ASSERT leaves only this helper, so the test goes on with the old choice and the
        // failure already reported.
        ASSERT_NE(found, rows.end()) << row;
        // Setting the selection tells nobody; the window learns of it from the CBN_SELCHANGE sent
        // next, as it would from a user's choice.
        os.at(ctl(ids::correctAsList)).selection = found - rows.begin();
        w.windowProc(dialog(), wmCommand,
                     static_cast<wparam>(ids::correctAsList) | (static_cast<wparam>(win::cbnSelChange) << 16),
                     static_cast<lparam>(ctl(ids::correctAsList).word()));
    }
    std::vector<std::string> recorded() const { return spanLines(w.tracking().ledger()); }
};

TEST_F(correctionWindow, opensFromTheButtonAndTheTrayWithTheLastHourAndEveryChoice) {
    click(ids::correct);
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(os.at(dialog()).visible);
    EXPECT_EQ(os.foreground, dialog());
    EXPECT_EQ(os.at(dialog()).shape.Parent, mainWindow()) << "owned by the main window";
    EXPECT_EQ(shown(ids::correctFrom), "2025-03-04 08:00");
    EXPECT_EQ(shown(ids::correctTo), "2025-03-04 09:00");
    EXPECT_EQ(os.rowsOf(ctl(ids::correctAsList)),
              (std::vector<std::string>{"Email", kindsLine, "General", "Paused", "Idle", "Away", "Remove"}));
    EXPECT_EQ(shown(ids::correctSummary), "0:45:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Email");
    EXPECT_FALSE(enabled(ids::correctUndo)) << "nothing to undo yet";

    // Cancel hides it; the tray menu's entry shows the same window again, filled in anew.
    typeInto(ids::correctFrom, u"2025-03-04 08:50");
    press(dialog(), ids::correctCancel);
    EXPECT_FALSE(os.at(dialog()).visible);
    const windowHandle first = dialog();
    os.menuChoice = ids::correct;
    w.trayMenu();
    EXPECT_EQ(dialog(), first) << "made once";
    EXPECT_TRUE(os.at(dialog()).visible);
    // The 08:50 typed before Cancel is gone: showing the window works out the last hour again.
    EXPECT_EQ(shown(ids::correctFrom), "2025-03-04 08:00");
    EXPECT_EQ(recorded().size(), 3u) << "Cancel changes nothing";
}

TEST_F(correctionWindow, theSummaryFollowsTheFieldsAsTheyChange) {
    click(ids::correct);
    // The cases share one open window and the clock at 09:00:30. Counting as a task or as General
    // also takes in untracked time, but only up to now: 08:45 to 10:00 gives 15 recorded minutes
    // and the 30 seconds from 09:00:00. Idle leaves untracked time alone, so 07:00 to 07:30 has
    // nothing to change. From 08:29:30 to 08:31 crosses the edge at 08:30, so 30 seconds are
    // Active and one minute is Idle. A date alone in To stands for the end of that day, not its
    // start, or the range would be empty.
    const struct {
        const char* label;
        std::u16string from;
        std::u16string to;
        const char* as;
        std::string summary;
    } cases[] = {
        {"inside one span", u"2025-03-04 08:10", u"2025-03-04 08:20", "General",
         "0:10:00 of Active time in 1 span becomes General tracking"},
        {"seconds, over an edge", u"2025-03-04 08:29:30", u"2025-03-04 08:31", "Away",
         "0:00:30 of Active time and 0:01:00 of Idle time in 2 spans becomes Away"},
        {"remove", u"2025-03-04 08:30", u"2025-03-04 08:45", "Remove", "0:15:00 of Idle time in 1 span is removed"},
        {"a T between date and time", u"2025-03-04T08:45", u"2025-03-04 09:00", "Email",
         "0:15:00 of Active time in 1 span becomes Email"},
        {"nothing recorded, counted as a task", u"2025-03-04 07:00", u"2025-03-04 07:30", "Email",
         "0:30:00 of untracked time becomes Email"},
        {"nothing recorded, counted as a kind", u"2025-03-04 07:00", u"2025-03-04 07:30", "Idle",
         "Nothing is tracked in that range."},
        {"untracked time up to now only", u"2025-03-04 08:45", u"2025-03-04 10:00", "General",
         "0:15:00 of Active time in 1 span plus 0:00:30 of untracked time becomes General tracking"},
        {"reversed", u"2025-03-04 09:00", u"2025-03-04 08:00", "Email", "The range ends before it begins."},
        {"empty", u"2025-03-04 08:00", u"2025-03-04 08:00", "Email", "The range is empty: From and To are the same."},
        {"times alone are today", u"8:10", u"08:20:30", "General",
         "0:10:30 of Active time in 1 span becomes General tracking"},
        {"a date alone in both is the whole day", u"2025-03-04", u"2025-03-04", "Away",
         "0:45:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Away"},
        {"not a date", u"yesterday", u"2025-03-04 08:00", "Email",
         "From: \"yesterday\" is not a date and time like 2025-03-05 09:30."},
        {"no such day", u"2025-03-04 08:00", u"2025-02-30 08:00", "Email", "To: February 2025 has no day 30."},
        {"no such time", u"2025-03-04 08:00", u"2025-03-04 08:60", "Email", "To: 08:60 is not a time of day."},
    };
    // Each change updates the summary, so between the three steps it may describe a mix of this
    // case and the one before; it is read only after the last.
    for (const auto& c : cases) {
        typeInto(ids::correctFrom, c.from);
        typeInto(ids::correctTo, c.to);
        choose(c.as);
        EXPECT_EQ(shown(ids::correctSummary), c.summary) << c.label;
    }
    EXPECT_EQ(recorded().size(), 3u) << "describing changes nothing";
}

TEST_F(correctionWindow, applySavesAtOnceAndUndoTakesCorrectionsBackNewestFirst) {
    const std::vector<std::string> asRecorded = recorded();
    const std::string fileAsRecorded = savedHistory();
    click(ids::correct);

    // 08:10-08:20 becomes Email, then 08:15-08:40 is removed:
    //   08:00  08:10  08:15  08:20       08:30      08:40  08:45
    //   [A gen )[A Email)...             ...
    typeInto(ids::correctFrom, u"2025-03-04 08:10");
    typeInto(ids::correctTo, u"2025-03-04 08:20");
    choose("Email");
    press(dialog(), ids::correctApply);
    // The first notepad span is cut in three, and the outer parts keep their kind, task and
    // application. Only ten minutes in the middle change the task.
    const std::vector<std::string> afterFirst = {
        "Active General tracking notepad 08:00:00..08:10:00", "Active Email notepad 08:10:00..08:20:00",
        "Active General tracking notepad 08:20:00..08:30:00", "Idle General tracking 08:30:00..08:45:00",
        "Active General tracking notepad 08:45:00..09:00:00"};
    EXPECT_EQ(recorded(), afterFirst);
    EXPECT_EQ(shown(ids::correctSummary), "Done: 0:10:00 of Active time in 1 span becomes Email.");
    EXPECT_TRUE(enabled(ids::correctUndo));
    const std::string fileAfterFirst = savedHistory();
    EXPECT_NE(fileAfterFirst, fileAsRecorded) << "saved at once";
    EXPECT_NE(fileAfterFirst.find("\"Email\""), std::string::npos);

    typeInto(ids::correctFrom, u"2025-03-04 08:15");
    typeInto(ids::correctTo, u"2025-03-04 08:40");
    choose("Remove");
    press(dialog(), ids::correctApply);
    // Removed time leaves a hole from 08:15 to 08:40 and nothing moves up to fill it. The hole
    // takes 5 minutes of Email, 10 of notepad up to 08:30 and 10 of Idle, which is the 0:15:00 of
    // Active and 0:10:00 of Idle that Undo reports.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Active General tracking notepad 08:00:00..08:10:00",
                                                     "Active Email notepad 08:10:00..08:15:00",
                                                     "Idle General tracking 08:40:00..08:45:00",
                                                     "Active General tracking notepad 08:45:00..09:00:00"}));

    press(dialog(), ids::correctUndo);
    EXPECT_EQ(recorded(), afterFirst) << "the removal, the newer one, goes first";
    EXPECT_EQ(savedHistory(), fileAfterFirst);
    EXPECT_EQ(shown(ids::correctSummary), "Took back: the removal of 0:15:00 of Active and 0:10:00 of Idle time.");
    EXPECT_TRUE(enabled(ids::correctUndo));
    press(dialog(), ids::correctUndo);
    EXPECT_EQ(recorded(), asRecorded);
    EXPECT_EQ(savedHistory(), fileAsRecorded) << "the file is as it was, byte for byte";
    EXPECT_EQ(shown(ids::correctSummary), "Took back: Email for 0:10:00 of Active time.");
    EXPECT_FALSE(enabled(ids::correctUndo));
    // press() calls the window procedure directly, so the command arrives although the button is
    // disabled. With nothing to take back it must pass without a change and without a box.
    press(dialog(), ids::correctUndo);
    EXPECT_EQ(recorded(), asRecorded) << "nothing left to undo";
    EXPECT_TRUE(os.boxes.empty());
}

// The hour after the morning was not tracked: counted as Email, saved, and taken back by Undo.
TEST_F(correctionWindow, aForgottenHourIsAddedAndUndone) {
    const std::vector<std::string> asRecorded = recorded();
    const std::string fileAsRecorded = savedHistory();
    // With the clock still at 09:00:30 the range would be cut there; at 10:30 the whole hour to
    // 10:00 has passed and counts.
    clock.set("10:30:00");
    click(ids::correct);
    typeInto(ids::correctFrom, u"2025-03-04 08:45");
    typeInto(ids::correctTo, u"2025-03-04 10:00");
    choose("Email");
    EXPECT_EQ(shown(ids::correctSummary),
              "0:15:00 of Active time in 1 span plus 1:00:00 of untracked time becomes Email");
    press(dialog(), ids::correctApply);
    // The hour from 09:00 becomes a span of its own, Active and with no application, since none
    // was seen; it is not joined to the notepad span that ends where it begins.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Active General tracking notepad 08:00:00..08:30:00",
                                                     "Idle General tracking 08:30:00..08:45:00",
                                                     "Active Email notepad 08:45:00..09:00:00",
                                                     "Active Email 09:00:00..10:00:00"}));
    EXPECT_NE(savedHistory().find(R"("Start":"2025-03-04T09:00:00)"),
              std::string::npos)
        << savedHistory();
    press(dialog(), ids::correctUndo);
    EXPECT_EQ(recorded(), asRecorded);
    EXPECT_EQ(savedHistory(), fileAsRecorded);
    EXPECT_EQ(shown(ids::correctSummary), "Took back: Email for 0:15:00 of Active and 1:00:00 of untracked time.");
}

TEST_F(correctionWindow, theReportAndTheTaskTotalsShowACorrectionAtOnce) {
    // The task list is open before the correction, and nothing clicks it again, so a new total can
    // only come from the correction refreshing it.
    click(ids::tasksView);
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), std::vector<std::string>{"Email   /   Daily   /   00:00:00"});
    click(ids::correct);
    typeInto(ids::correctFrom, u"2025-03-04 08:00");
    typeInto(ids::correctTo, u"2025-03-04 08:30");
    choose("Email");
    press(dialog(), ids::correctApply);
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), std::vector<std::string>{"Email   /   Daily   /   00:30:00"});
    press(dialog(), ids::correctUndo);
    EXPECT_EQ(os.rowsOf(ctl(ids::taskList)), std::vector<std::string>{"Email   /   Daily   /   00:00:00"});
}

// The clocks go back at 03:00 in Berlin on 2025-10-26: opened at the second 02:40, the window's
// last hour runs from the first 02:40 to the second, and its fields must say so.
//   UTC     00:00       00:40                 01:00               01:40
//   local   02:00+02    02:40+02 (From)       02:00+01            02:40+01 (To, now)
//   spans   [Active notepad 00:00..01:40 UTC                              )
TEST_F(correctionWindow, theRepeatedHourIsShownAndReadAsItsOwnShowing) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Set before the instants below are turned into local time; UTC 00:40 and 01:40 are both 02:40
    // on the wall clock that night.
    const scopedZone berlinTime(berlin);
    ledger& l = w.tracking().ledger();
    const instant midnightUtc = *parseRfc3339("2025-10-26T00:00:00Z");
    entry notepad = timeline::span(kind::active, "notepad", "00:00:00", "01:40:00");
    notepad.Start = midnightUtc;
    notepad.End = midnightUtc + std::chrono::minutes(100);
    l.History.push_back(notepad);
    clock.current = toLocal(midnightUtc + std::chrono::minutes(100));
    click(ids::correct);
    EXPECT_EQ(shown(ids::correctFrom), "2025-10-26 02:40");
    // Only the second showing carries an offset; a bare 02:40 stands for the first. Without the
    // offset From and To would read as the same instant and the range would be empty, where the
    // summary finds an hour from 00:40 to 01:40 UTC.
    EXPECT_EQ(shown(ids::correctTo), "2025-10-26 02:40+01:00");
    EXPECT_EQ(shown(ids::correctSummary), "1:00:00 of Active time in 1 span becomes Email");

    // The other change of the year skips an hour: on this night 02:00 is followed by 03:00, so
    // 02:30 is refused rather than moved.
    typeInto(ids::correctFrom, u"2025-03-30 02:30");
    EXPECT_EQ(shown(ids::correctSummary), "From: 02:30 does not exist on 2025-03-30: clocks went forward at 02:00.");
}

TEST_F(correctionWindow, aRefusedCorrectionIsToldAndChangesNothing) {
    const std::string fileAsRecorded = savedHistory();
    click(ids::correct);
    const struct {
        const char* label;
        std::u16string from;
        std::u16string to;
        std::string told;
    } cases[] = {
        {"reversed", u"2025-03-04 08:30", u"2025-03-04 08:00", "The range ends before it begins."},
        {"not a time", u"2025-03-04 8h00", u"2025-03-04 08:30",
         "From: \"2025-03-04 8h00\" is not a date and time like 2025-03-05 09:30."},
    };
    // Apply can still be pressed with a bad range and has to say why in one box. The boxes are
    // cleared for each case so that an earlier one can't pass for it.
    for (const auto& c : cases) {
        os.boxes.clear();
        typeInto(ids::correctFrom, c.from);
        typeInto(ids::correctTo, c.to);
        press(dialog(), ids::correctApply);
        ASSERT_EQ(os.boxes.size(), 1u) << c.label;
        EXPECT_EQ(os.boxes[0].text, c.told) << c.label;
        EXPECT_EQ(os.boxes[0].flags, win::mbIconWarning) << c.label;
        EXPECT_EQ(os.boxes[0].owner, dialog()) << c.label;
    }
    // A task deleted while the window was open.
    typeInto(ids::correctFrom, u"2025-03-04 08:00");
    typeInto(ids::correctTo, u"2025-03-04 08:30");
    choose("Email");
    // Taken out of the ledger behind the window's back: the list still offers Email, and Apply has
    // to notice that its ID is gone.
    w.tracking().ledger().removeTask(email);
    os.boxes.clear();
    press(dialog(), ids::correctApply);
    ASSERT_EQ(os.boxes.size(), 1u);
    EXPECT_EQ(os.boxes[0].text, "There is no such task to count the time as.");
    // A refused Apply does not save, so the file still holds the Email task that was deleted only
    // in memory.
    EXPECT_EQ(savedHistory(), fileAsRecorded);
    EXPECT_FALSE(enabled(ids::correctUndo));
}

TEST_F(correctionWindow, closingTheWindowHidesItAndQuitDestroysIt) {
    click(ids::correct);
    w.windowProc(dialog(), win::wmClose, 0, 0);
    EXPECT_FALSE(os.at(dialog()).visible);
    EXPECT_TRUE(os.at(mainWindow()).visible) << "the main window does not collapse";
    // Kept because dialog() gives an empty handle once the window is gone, which leaves no way to
    // look it up.
    const windowHandle made = dialog();
    click(ids::quit);
    EXPECT_TRUE(os.at(made).destroyed);
    EXPECT_FALSE(dialog()) << "forgotten with its WM_DESTROY";
}

TEST_F(correctionWindow, theWindowScalesWithTheDpi) {
    fakeDesktop big;
    // Set before the tracker is made and its windows are built, since sizes are worked out from
    // it. 144 against the usual 96 is a factor of 1.5: From is 168 wide at 96 and 252 here, and
    // its left edge moves from 104 to 156.
    big.systemDpi = 144;
    tracker scaled(big, clock, files);
    buildWindow(scaled, big, false);
    scaled.command(ids::correct, clock.now());
    const windowHandle from = big.control(ids::correctFrom);
    EXPECT_EQ(big.at(from).shape.X, 156);
    EXPECT_EQ(big.at(from).shape.Width, 252);
    EXPECT_EQ(big.at(big.control(ids::correctApply)).shape.Y, 249);
    EXPECT_EQ(big.at(from).font, scaled.windows().font());
}

// Keys through the program's own message loop: Tab order, Alt with a mnemonic, Ctrl+Z, Enter
// on Apply, Undo by its mnemonic without stranding the keyboard, Escape closes.
TEST(correctionKeys, theWindowWorksFromTheKeyboardAlone) {
    fakeDesktop desk;
    fakeClock clock;
    testFiles disk;
    desk.environment["LOCALAPPDATA"] = "C:\\Users\\user\\AppData\\Local";
    desk.dialogMessages = {win::wmKeyDown, win::wmSysChar};
    clock.set("09:00:30");
    // runTracker makes the tracker itself, so the test reaches it through the desktop's handler,
    // from hooks that are called during the run.
    const auto running = [&desk]() -> tracker& { return *dynamic_cast<tracker*>(desk.handler); };
    // After each key a timer tick, at which the test looks at the focus and the first span.
    std::vector<std::string> seen;
    // The tick sits behind its key in the queue, so by the time it comes up that key has been
    // fully handled. Other messages are passed over, or seen would gain a line for the key itself.
    desk.beforeDispatch = [&](const winMessage& m) {
        if (m.Message != win::wmTimer) {
            return;
        }
        const tracker& t = running();
        const ledger& l = t.tracking().ledger();
        seen.push_back(desk.nameOf(desk.focused) + " " +
                       (l.History.empty() ? std::string("-") : std::string(kindText(l.History[0].Kind))) +
                       (t.correction().isOpen() ? "" : " closed"));
    };
    desk.whenLoopStarts = [&] {
        tracker& t = running();
        //   08:00            08:30
        //   [Active notepad  )          the hour 08:00-09:00 is what the window offers
        t.tracking().ledger().History.push_back(timeline::span(kind::active, "notepad", "08:00:00", "08:30:00"));
        t.command(ids::correct, clock.now());
        const windowHandle field = desk.control(ids::correctFrom);
        desk.focused = field;
        // The keys carry the handle of From even after the focus has moved on. The Tab walk below
        // still goes from control to control, so it follows the focus and not this handle.
        const auto key = [&](std::uint32_t message, wparam w) {
            desk.queue.push_back(queued(field, message, w, 0));
            desk.queue.push_back(queued(t.windows().hwnd(), win::wmTimer, 1, 0));
        };
        for (int i = 0; i < 5; ++i) {
            key(win::wmKeyDown, win::vkTab);
        }
        // The list's own arrow keys choose Away; then Alt+A applies.
        desk.at(desk.control(ids::correctAsList)).selection = 3;
        // There are no tasks here, so the list starts at General with no line above it, and row 3
        // is Away. No CBN_SELCHANGE was sent, so Apply has to read the row from the list itself.
        key(win::wmSysChar, u'a');
        key(win::wmChar, win::ctrlZ);
        key(win::wmKeyDown, win::vkReturn);
        key(win::wmSysChar, u'u');
        key(win::wmKeyDown, win::vkEscape);
    };
    EXPECT_EQ(runTracker(desk, clock, disk), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "#43 Active",  // Tab: To
                        "#45 Active",  // Count as
                        "#120 Active",  // Apply
                        "#121 Active",  // Cancel; Undo correction is disabled and passed over
                        "#41 Active",  // round to From
                        "#120 Away",  // Alt+A: Apply
                        "#41 Active",  // Ctrl+Z: undone; the keys go back to From, where they were before Alt+A
                        "#41 Away",  // Enter in From applies
                        "#41 Active",  // Alt+U undoes; the Undo button, now disabled, hands the keys to From
                        "#41 Active closed",  // Escape
                    }));
    const std::string saved = disk.read(historyFile);
    EXPECT_EQ(saved.find("\"Away\""), std::string::npos) << "the last Undo is in the file";
}

// Count as from the keyboard: type-ahead over everything typed within a second, the line between
// tasks and kinds passed over, and after Undo the keys go where they went before Apply.
TEST(correctionKeys, countAsIsChosenSafelyByKeyboard) {
    fakeDesktop desk;
    fakeClock clock;
    testFiles disk;
    desk.environment["LOCALAPPDATA"] = "C:\\Users\\user\\AppData\\Local";
    desk.dialogMessages = {win::wmKeyDown, win::wmSysChar};
    clock.set("09:00:30");
    const auto running = [&desk]() -> tracker& { return *dynamic_cast<tracker*>(desk.handler); };
    std::vector<std::string> seen;
    desk.beforeDispatch = [&](const winMessage& m) {
        if (m.Message != win::wmTimer) {
            return;
        }
        const tracker& t = running();
        const auto row = desk.at(desk.control(ids::correctAsList)).selection;
        const std::vector<std::string> rows = desk.rowsOf(desk.control(ids::correctAsList));
        const ledger& l = t.tracking().ledger();
        seen.push_back(desk.nameOf(desk.focused) + " " + (row >= 0 ? rows[static_cast<std::size_t>(row)] : "-") + " " +
                       (l.History.empty() ? std::string("-") : std::string(label(l.History[0]))));
    };
    desk.whenLoopStarts = [&] {
        tracker& t = running();
        // Write report is there so that its first letter and the second letter of Away compete:
        // the same key means one or the other depending on what was typed before it.
        ASSERT_TRUE(t.tracking().ledger().addTask("Write report", false).ok());
        //   08:00            08:30
        //   [Active notepad  )
        t.tracking().ledger().History.push_back(timeline::span(kind::active, "notepad", "08:00:00", "08:30:00"));
        t.command(ids::correct, clock.now());
        const windowHandle list = desk.control(ids::correctAsList);
        desk.focused = list;
        // The starting value does not matter, only the gaps between keys do. Each key gets its
        // time by hand, so the one-second rule is tested without waiting.
        std::uint32_t ms = 5000;
        const auto key = [&](std::uint32_t message, wparam w, std::uint32_t after) {
            ms += after;
            winMessage m = queued(list, message, w, 0);
            m.Time = ms;
            desk.queue.push_back(m);
            desk.queue.push_back(queued(t.windows().hwnd(), win::wmTimer, 1, 0));
        };
        key(win::wmChar, u'A', 0);
        key(win::wmChar, u'w', 300);    // "Aw": Away, not a new search for "w"
        key(win::wmChar, u'x', 300);    // "Awx" begins no row: Away stays
        // From 5600 to 7100 is more than a second, so the search starts over. Had it not, the text
        // would be "Awxw", which begins no row, and Away would stay.
        key(win::wmChar, u'w', 1500);   // a new search after a pause: Write report
        key(win::wmChar, u'g', 1500);   // General
        key(win::wmChar, u'W', 1500);   // Write report again
        // Only 100 ms after W, yet the letter with Alt is a command and not part of the search.
        // The focus goes to Apply, as the seventh line of the results shows, and Ctrl+Z sends it
        // back to the list.
        key(win::wmSysChar, u'a', 100);  // Alt+A applies from the list
        key(win::wmChar, win::ctrlZ, 100);  // undone: the keys go to the list again
    };
    EXPECT_EQ(runTracker(desk, clock, disk), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "#45 Away General tracking",
                        "#45 Away General tracking",
                        "#45 Away General tracking",
                        "#45 Write report General tracking",
                        "#45 General General tracking",
                        "#45 Write report General tracking",
                        "#120 Write report Write report",
                        "#45 Write report General tracking",
                    }));
}

TEST_F(correctionWindow, theLineBetweenTasksAndKindsIsPassedOver) {
    click(ids::correct);
    const windowHandle list = ctl(ids::correctAsList);
    // Puts the selection where an arrow key would, tells the window, and returns the row it ends
    // on. The window has to know the previous row to tell up from down: row 1 is the line, and it
    // leads on to General from row 0 and back to Email from row 3.
    const auto moveTo = [&](std::intptr_t row) {
        os.at(list).selection = row;
        w.windowProc(dialog(), wmCommand,
                     static_cast<wparam>(ids::correctAsList) | (static_cast<wparam>(win::cbnSelChange) << 16),
                     static_cast<lparam>(list.word()));
        return os.rowsOf(list)[static_cast<std::size_t>(os.at(list).selection)];
    };
    EXPECT_EQ(moveTo(1), "General") << "down from Email";
    // Needed as a step of its own: it puts the last row below the line, so that the next move to
    // row 1 comes from below.
    EXPECT_EQ(moveTo(3), "Paused");
    EXPECT_EQ(moveTo(1), "Email") << "up from the kinds";
    EXPECT_EQ(shown(ids::correctSummary), "0:45:00 of Active time and 0:15:00 of Idle time in 3 spans becomes Email");
}

}  // namespace
}  // namespace lumbrel::testing
