// The prompt after an absence on the fake desktop: when it comes, what it says, what its choices
// change, and when it goes by itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ledger/timeline.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using timeline::at;

// Starts each test with one named task and a foreground window, and moves the clock and the user's
// idle time together so that an absence builds up sample by sample.
class returnPromptTest : public shellTest {
protected:
    task report;

    void SetUp() override {
        setUpWindow();
        // The ampersand in the name matters: the prompt's button label has to escape it.
        ASSERT_TRUE(w.tracking().ledger().addTask("R&D report", false).ok());
        report = w.tracking().ledger().Tasks.back();
        os.foreground = windowHandle{0x9000 + 1200};
    }

    // Samples four seconds apart (closer than the gap that counts as Away) until `until`, the last
    // input at `lastInput` (the clock when empty).
    void tickUntil(std::string_view until, std::string_view lastInput = {}) {
        // The last step is shortened to land exactly on `until`: 09:05:00 to 09:19:59 is 899 s, so
        // 224 steps of 4 s and one of 3 s. With the clock already there, nothing is sampled.
        while (clock.now() < at(until)) {
            clock.advance(std::min<duration>(std::chrono::seconds(4), at(until) - clock.now()));
            // Without `lastInput` the user is active at every sample. With 09:05:00 the idle time
            // read at 09:10:00 is 300 s. `lastInput` must not lie after the first sample, or the
            // idle time would be negative.
            idleFor(lastInput.empty() ? duration{0} : clock.now() - at(lastInput));
            tick();
        }
    }
    windowHandle prompt() const { return w.prompt().hwnd(); }
    // The handle is tested first, so the fake desktop is not asked for a window that does not
    // exist yet.
    bool promptShown() { return prompt() && os.at(prompt()).visible; }
    void press(int id) { w.windowProc(prompt(), wmCommand, static_cast<wparam>(id), 0); }

    // The session of the report task:
    //   09:00      09:05 (last input)  09:10          09:20 (input again)
    //   [Active R&D report------------)[Idle----------)[Active open
    void idleMorning() {
        // Sets the clock outright, so a test can play the same morning again; a session still
        // running from the previous round has to be stopped before.
        clock.set("09:00:00");
        begin(w, report);
        tickUntil("09:05:00");
        tickUntil("09:19:59", "09:05:00");
        EXPECT_FALSE(promptShown()) << "not while still away";
        // A single step of one second with no idle time: this sample is the user's return, and it
        // brings up the prompt.
        tickUntil("09:20:00");
    }
};

TEST_F(returnPromptTest, comesAfterIdleTimeWithoutTakingTheFocus) {
    idleMorning();
    ASSERT_TRUE(promptShown());
    // The prompt counts from the last input, 09:05, although the Idle span starts five minutes
    // later, at 09:10, when the idle limit was reached.
    EXPECT_EQ(shown(ids::promptText), "You were away 09:05\u201309:20 (15 min)");
    EXPECT_EQ(shown(ids::promptCount), "&Count as R&&D report") << "an ampersand of the name is no mnemonic";
    EXPECT_EQ(shown(ids::promptKeep), "&Keep");
    EXPECT_EQ(shown(ids::promptRemove), "&Remove");
    EXPECT_EQ(os.foreground, windowHandle{0x9000 + 1200}) << "the prompt does not take the foreground";
    EXPECT_EQ(os.calls("showWindow").back(), "showWindow " + os.nameOf(prompt()) + " " + std::to_string(win::swShowNoActivate));
    EXPECT_EQ(os.at(prompt()).shape.ExStyle, win::wsExToolWindow | win::wsExTopmost);
    EXPECT_TRUE(w.tracking().ledger().Current) << "tracking goes on";
}

// Keep leaves both spans. Count as and Remove work on the whole absence from 09:05, so they also
// split the Active span that ran to 09:10: Count as makes 09:05 to 09:20 Active in two pieces,
// Remove cuts it out.
TEST_F(returnPromptTest, itsChoicesAreCorrectionsThatUndoLikeAnyOther) {
    const struct {
        const char* label;
        int choice;
        std::vector<std::string> spans;
    } cases[] = {
        {"Keep", ids::promptKeep,
         {"Active R&D report notepad 09:00:00..09:10:00", "Idle R&D report 09:10:00..09:20:00"}},
        {"Count as the session's task: Active, with no application where it was Idle", ids::promptCount,
         {"Active R&D report notepad 09:00:00..09:05:00", "Active R&D report notepad 09:05:00..09:10:00",
          "Active R&D report 09:10:00..09:20:00"}},
        {"Remove", ids::promptRemove, {"Active R&D report notepad 09:00:00..09:05:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Stopping comes before clearing, because stop closes the open span and that span must not
        // stay in the history of the next case.
        w.tracking().stop(clock.now());
        w.tracking().ledger().History.clear();
        os.foreground = windowHandle{0x9000 + 1200};
        idleMorning();
        ASSERT_TRUE(promptShown());
        const std::string before = savedHistory();
        press(c.choice);
        EXPECT_FALSE(promptShown());
        // Lists the closed spans; the Active span open since 09:20 is in Current and is not
        // compared.
        std::vector<std::string> closed;
        for (const entry& e : w.tracking().ledger().History) {
            std::string line = std::string(kindText(e.Kind)) + " " + std::string(label(e));
            if (!e.App.empty()) {
                line += " " + e.App.str();
            }
            closed.push_back(line + " " + timeline::clockText(e.Start) + ".." + timeline::clockText(e.End));
        }
        EXPECT_EQ(closed, c.spans);
        // Keep makes no correction, so there is nothing to undo and the rest of the loop does not
        // apply.
        if (c.choice == ids::promptKeep) {
            EXPECT_EQ(savedHistory(), before) << "keeping writes nothing";
            continue;
        }
        EXPECT_NE(savedHistory(), before) << "saved at once";
        // Undone from the Correct window like any correction.
        click(ids::correct);
        EXPECT_TRUE(enabled(ids::correctUndo));
        w.windowProc(w.correction().hwnd(), wmCommand, static_cast<wparam>(ids::correctUndo), 0);
        // Undo brings back the two spans from before the choice, whether it had made three of them
        // or left one.
        EXPECT_EQ(w.tracking().ledger().History.size(), 2u);
        EXPECT_EQ(w.tracking().ledger().History[1].Kind, kind::idle);
        w.windowProc(w.correction().hwnd(), wmCommand, static_cast<wparam>(ids::correctCancel), 0);
    }
}

TEST_F(returnPromptTest, comesAfterFiveMinutesAwayOnly) {
    const struct {
        const char* label;
        const char* unlock;
        bool prompted;
    } cases[] = {
        // 09:05 lock          unlock
        //   [Active---)[Away-------)[Active open
        {"four minutes locked", "09:09:00", false},
        {"five minutes locked", "09:10:00", true},
    };
    for (const auto& c : cases) {
        w.tracking().stop(clock.now());
        clock.set("09:00:00");
        begin(w, report);
        tickUntil("09:05:00");
        w.windowProc(mainWindow(), win::wmWtsSessionChange, win::wtsSessionLock, 0);
        // The clock jumps with no samples between, as on a locked machine. The limit is inclusive:
        // exactly five minutes, 09:05 to 09:10, does prompt.
        clock.set(c.unlock);
        idleFor(duration{0});
        w.windowProc(mainWindow(), win::wmWtsSessionChange, win::wtsSessionUnlock, 0);
        // Replaces the seconds, characters 6 and 7: "09:10:00" becomes "09:10:02", which leaves
        // time for one sample after the unlock.
        tickUntil(std::string(c.unlock).replace(6, 2, "02"));
        EXPECT_EQ(promptShown(), c.prompted) << c.label;
        if (c.prompted) {
            EXPECT_EQ(shown(ids::promptText), "You were away 09:05\u201309:10 (5 min)") << c.label;
        }
    }
}

TEST_F(returnPromptTest, goesWhenTheNextComesOrTheSessionEnds) {
    idleMorning();
    const windowHandle first = prompt();
    // Ignored; the user is away again:
    //   09:20 input    09:25 Idle        09:40 input
    tickUntil("09:39:59", "09:20:00");
    tickUntil("09:40:00");
    EXPECT_EQ(prompt(), first) << "the one window says the newer absence";
    EXPECT_EQ(shown(ids::promptText), "You were away 09:20\u201309:40 (20 min)");
    // Its Count as now corrects the newer range only.
    press(ids::promptCount);
    // History[1] is the Idle span 09:10 to 09:20, before the newer range that starts at 09:20.
    EXPECT_EQ(w.tracking().ledger().History[1].Kind, kind::idle) << "the first absence was kept";

    tickUntil("09:59:59", "09:40:00");
    tickUntil("10:00:00");
    ASSERT_TRUE(promptShown());
    click(ids::stop);
    EXPECT_FALSE(promptShown()) << "the session it asked about is over";

    // Escape and closing the window both keep the time as it is.
    clock.set("11:00:00");
    for (const std::uint32_t how : {win::wmClose, win::wmCommand}) {
        // Each round goes on from where the clock stands. The first begins at 11:00:00, has its
        // last input at 11:01:00 and the return at 11:11:01.
        w.tracking().stop(clock.now());
        begin(w, report);
        const std::string start = timeline::clockText(clock.now());
        tickUntil(timeline::clockText(clock.now() + std::chrono::minutes(1)));
        // Kept in a string of its own because tickUntil takes a view of it.
        const std::string lastInput = timeline::clockText(clock.now());
        tickUntil(timeline::clockText(clock.now() + std::chrono::minutes(10)), lastInput);
        tickUntil(timeline::clockText(clock.now() + std::chrono::seconds(1)));
        ASSERT_TRUE(promptShown()) << start;
        const std::size_t spans = w.tracking().ledger().History.size();
        // Escape reaches a window as a command with the cancel id; a close message carries no
        // parameter.
        w.windowProc(prompt(), how, how == win::wmCommand ? static_cast<wparam>(win::idCancel) : 0, 0);
        EXPECT_FALSE(promptShown());
        EXPECT_EQ(w.tracking().ledger().History.size(), spans);
        EXPECT_TRUE(os.at(mainWindow()).visible) << "closing the prompt collapses nothing";
    }
}

}  // namespace
}  // namespace lumbrel::testing
