// The tracker's own stalls: a save that blocks the window thread for seconds (a sleeping or slow
// disk, a network share, lock retries) delays the next tick, and that delay is not the user away.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumbrel::testing
