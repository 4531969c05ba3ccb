// One message, one instant: everything a tick or a command does works with the time read when it
// arrived, so it cannot sample on one side of midnight or of the save interval and render or save
// on the other. The clock here moves on at every reading, as a busy machine's does between two
// reads.

#include <gtest/gtest.h>

#include <functional>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::milliseconds;

class driftingClock final : public clockSource {
public:
    instant current = timeline::at("09:00:00");
    duration step{0};  // added after every reading
    int reads = 0;

    instant now() override {
        const instant read = current;
        current = current + step;
        ++reads;
        return read;
    }
};

struct running {
    fakeDesktop desk;
    testFiles disk;
    driftingClock clock;
    tracker t{desk, clock, disk};

    explicit running(std::string_view sessionStart) {
        buildWindow(t, desk, true);
        desk.tick = 10'000'000;
        desk.lastInput = 10'000'000;  // the user is at the machine whenever the probe looks
        clock.current = timeline::at(sessionStart);
        begin(t, task{});
    }
    void send(std::uint32_t message, wparam w) { t.windowProc(t.windows().hwnd(), message, w, 0); }
    std::string shown(int id) const { return desk.textOf(desk.control(id)); }
};

TEST(oneInstant, anEventAcrossMidnightRendersTheDayItSampledIn) {
    const struct {
        const char* label;
        std::uint32_t message;
        wparam w;
    } cases[] = {
        {"a timer tick", wmTimer, 1},
        {"Pause", wmCommand, ids::pause},
        {"Stop", wmCommand, ids::stop},
        {"the mini timer's Pause", wmCommand, ids::miniStart},
    };
    for (const auto& c : cases) {
        running r("23:59:57");
        for (const char* second : {"23:59:58", "23:59:59"}) {
            r.clock.current = timeline::at(second);
            r.send(wmTimer, 1);
        }
        r.clock.current = timeline::at("23:59:59.5");
        r.clock.step = milliseconds(300);  // a second reading would already be on the next day
        r.send(c.message, c.w);
        const ledger& l = r.t.tracking().ledger();
        const entry& sampled = l.Current ? *l.Current : l.History.back();
        EXPECT_EQ(sampled.End, timeline::at("23:59:59.5")) << c.label;
        EXPECT_EQ(r.shown(ids::miniToday), "Today 00:00:02") << c.label << ": today is the day of the sample";
        EXPECT_NE(r.shown(ids::status).find("Worked today  00:00:02"), std::string::npos)
            << c.label << ": " << r.shown(ids::status);
    }
}

TEST(oneInstant, aTickJustBeforeTheSaveIntervalDoesNotSaveOnALaterReading) {
    running r("09:00:00");  // its forced save ends at 09:00:00
    const std::size_t saves = r.disk.created.size();
    r.clock.current = timeline::at("09:00:04.9");
    r.clock.step = milliseconds(200);  // a second reading would be 5.1 seconds after the save
    const int readsBefore = r.clock.reads;
    r.send(wmTimer, 1);
    EXPECT_EQ(r.clock.reads - readsBefore, 1) << "a tick that does not save reads the clock once";
    EXPECT_EQ(r.disk.created.size(), saves) << "4.9 seconds after the last save";
    EXPECT_TRUE(r.t.tracking().saves().dirty());

    r.clock.current = timeline::at("09:00:05");
    r.clock.step = duration(0);
    r.send(wmTimer, 1);
    EXPECT_EQ(r.disk.created.size(), saves + 1) << "5 seconds after the last save";
    EXPECT_FALSE(r.t.tracking().saves().dirty());
}

}  // namespace
}  // namespace lumbrel::testing
