// The tracker's own stalls: a save that blocks the window thread for seconds (a sleeping or slow
// disk, a network share, lock retries) delays the next tick, and that delay is not the user away.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class stall : public shellTest {
protected:
    void SetUp() override {
        setUpWindow();
        files.duringReplace = [this] { clock.advance(saveTakes); };
    }

    std::vector<std::string> spans() const { return timeline::spans(w.tracking().ledger()); }

    duration saveTakes{0};
};

struct slowDisk {
    const char* label;
    duration saveTakes;
};

void PrintTo(const slowDisk& d, std::ostream* os) {
    *os << d.label;
}

class stalledSaves : public stall, public ::testing::WithParamInterface<slowDisk> {};

// ticks      09:00:00 begin (its save stalls)   then a tick one second after each tick ends,
//            every fifth second or so a save that stalls the window thread
// spans      [Active notepad ---------------------------------------------------- open
TEST_P(stalledSaves, areNoGap) {
    clock.set("09:00:00");
    saveTakes = GetParam().saveTakes;
    begin(w, task{});
    while (clock.now() < timeline::at("09:10:00")) {
        tickAfter(seconds(1));
    }
    EXPECT_GE(files.created.size(), 10u);
    const ledger& l = w.tracking().ledger();
    EXPECT_TRUE(l.History.empty()) << ::testing::PrintToString(spans());
    ASSERT_TRUE(l.Current.has_value());
    EXPECT_EQ(l.Current->Kind, kind::active);
    EXPECT_EQ(l.Current->Start, timeline::at("09:00:00"));
    // Every save rule stays: each save succeeded, the last one at most one interval and one
    // save behind, and the file holds one Active span from 09:00.
    EXPECT_TRUE(w.tracking().saves().saveErr().ok());
    EXPECT_LE(clock.now() - w.tracking().saves().lastSave(), seconds(5) + GetParam().saveTakes);
    EXPECT_NE(savedHistory().find("\"Kind\":\"Active\""), std::string::npos);
    EXPECT_EQ(savedHistory().find("\"Kind\":\"Away\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Disks, stalledSaves,
                         ::testing::Values(slowDisk{"sixSeconds", seconds(6)}, slowDisk{"halfAMinute", seconds(30)},
                                           slowDisk{"justOverTheGapLimit", milliseconds(5001)}),
                         [](const auto& d) { return std::string(d.param.label); });

// Time without samples after the thread was free again is still a gap, counted from then.
//
// 09:00:00 begin   09:00:01 tick, its save takes 6 s until 09:00:07   09:00:40 next tick (frozen)
// [Active notepad------------------------------------------)[Away---------)[Active notepad ...
//                                                    09:00:07            09:00:40
TEST_F(stall, aGapAfterTheStallIsStillAwayFromWhenTheThreadWasFree) {
    clock.set("09:00:00");
    begin(w, task{});
    saveTakes = seconds(6);
    tickAfter(seconds(5));  // 09:00:05: a save is due, and ends at 09:00:11
    EXPECT_EQ(clock.now(), timeline::at("09:00:11"));
    saveTakes = seconds(0);
    tickAfter(seconds(29));  // 09:00:40
    EXPECT_EQ(spans(), (std::vector<std::string>{"Active notepad 09:00:00..09:00:11", "Away 09:00:11..09:00:40",
                                                 "Active notepad 09:00:40..09:00:40 open"}));
}

// A gap without any work of the tracker's own is away time from the last sample, as ever.
TEST_F(stall, aGapWithoutAStallIsAwayFromTheLastSample) {
    clock.set("09:00:00");
    begin(w, task{});
    tickAfter(seconds(1));
    tickAfter(seconds(30));
    EXPECT_EQ(spans(), (std::vector<std::string>{"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:00:31",
                                                 "Active notepad 09:00:31..09:00:31 open"}));
}

// Windows tells a thread of a suspend and sleeps about two seconds later whether or not it has
// answered. A thread held in its own work then finishes it after the resume, and handles the
// suspend notice only then. Only the time the work took awake is the tracker's; the absence
// counts from the start of the work when the notice comes late, and from the moment the thread
// would have been free when none comes.
//
// 09:00:00 begin   09:00:05 tick, its save: 2 s, an hour asleep, 4 s   10:00:11 save ends
// [Active notepad---)[Away------------------------------------------------------)[Active notepad
TEST_F(stall, aSleepInTheTrackersOwnWorkIsAwayFromItsStart) {
    using std::chrono::hours;
    using std::chrono::minutes;
    const struct {
        const char* label;
        std::function<void()> afterwards;  // what the thread handles once free
        std::vector<std::string> spans;
    } cases[] = {
        {"the suspend notice handled after the save",
         [this] {
             os.powerNotice(win::pbtApmSuspend);
             os.powerNotice(win::pbtApmResumeAutomatic);
             tickAfter(seconds(1));
         },
         {"Active notepad 09:00:00..09:00:05", "Away 09:00:05..10:00:11", "Active notepad 10:00:11..10:00:12 open"}},
        {"the lock notice handled after the save",
         [this] {
             w.windowProc(mainWindow(), win::wmWtsSessionChange, win::wtsSessionLock, 0);
             clock.advance(minutes(1));
             w.windowProc(mainWindow(), win::wmWtsSessionChange, win::wtsSessionUnlock, 0);
         },
         {"Active notepad 09:00:00..09:00:05", "Away 09:00:05..10:01:11", "Active notepad 10:01:11..10:01:11 open"}},
        // No notice at all (a machine that tells only windows that asked): the gap rule alone,
        // from when the thread would have been free had the machine not slept.
        {"no notice", [this] { tickAfter(seconds(1)); },
         {"Active notepad 09:00:00..09:00:11", "Away 09:00:11..10:00:12", "Active notepad 10:00:12..10:00:12 open"}},
    };
    for (const auto& c : cases) {
        w.tracking().ledger() = ledger{};
        clock.set("09:00:00");
        begin(w, task{});
        tickAfter(seconds(4));
        files.duringReplace = [this] {
            clock.advance(seconds(2));
            clock.sleep(hours(1));
            clock.advance(seconds(4));
        };
        tickAfter(seconds(1));  // 09:00:05: a save is due
        files.duringReplace = nullptr;
        ASSERT_EQ(clock.now(), timeline::at("10:00:11")) << c.label;
        c.afterwards();
        EXPECT_EQ(spans(), c.spans) << c.label;
        stop(w);
    }
}

// The tracker's other blocking work is excused as its saves are: a present user stays Active
// through a slow page write, a browser slow to start, a slow CSV export; a sleep in the middle
// of it is still away time.
//
// 09:00:00 begin   09:00:02 the work: 6 s (or 2 s, an hour asleep, 4 s)   then a tick a second later
// awake  [Active notepad ------------------------------------------------------------- open
// asleep [Active notepad 09:00:00..09:00:08)[Away 09:00:08..10:00:09)[Active notepad ...
TEST_F(stall, theTrackersOtherWorkIsNoGapUnlessTheMachineSlept) {
    const struct {
        const char* label;
        int command;
        bool inShell;  // the time passes while the shell opens the result, else while it is written
    } works[] = {
        {"a slow page write", ids::openPage, false},
        {"a browser slow to start", ids::openPage, true},
        {"a CSV export with a slow Explorer", ids::exportCsv, true},
    };
    for (const auto& work : works) {
        for (const bool sleeps : {false, true}) {
            SCOPED_TRACE(std::string(work.label) + (sleeps ? ", asleep in the middle" : ""));
            w.tracking().ledger() = ledger{};
            clock.set("09:00:00");
            begin(w, task{});
            tickAfter(seconds(1));
            tickAfter(seconds(1));
            const std::function<void()> slow = [this, sleeps] {
                clock.advance(seconds(2));
                if (sleeps) {
                    clock.sleep(std::chrono::hours(1));
                }
                clock.advance(seconds(4));
            };
            (work.inShell ? os.whileShellOpens : files.duringReplace) = slow;
            click(work.command);
            os.whileShellOpens = nullptr;
            files.duringReplace = nullptr;
            EXPECT_TRUE(os.boxes.empty());
            tickAfter(seconds(1));
            const std::vector<std::string> expected =
                sleeps ? std::vector<std::string>{"Active notepad 09:00:00..09:00:08", "Away 09:00:08..10:00:09",
                                                  "Active notepad 10:00:09..10:00:09 open"}
                       : std::vector<std::string>{"Active notepad 09:00:00..09:00:09 open"};
            EXPECT_EQ(spans(), expected);
            stop(w);
        }
    }
}

}  // namespace
}  // namespace lumbrel::testing
