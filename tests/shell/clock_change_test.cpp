// The wall clock set back or forward while a session runs: what the status line shows is what
// the history file holds, before and after the file is read back.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "ledger/periods.h"
#include "ledger/history/store.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

struct clockSetting {
    const char* label;
    duration shift;
};

void PrintTo(const clockSetting& s, std::ostream* os) {
    *os << s.label;
}

class clockChange : public shellTest, public ::testing::WithParamInterface<clockSetting> {
protected:
    void SetUp() override { setUpWindow(); }
};

using timeline::wallOnly;

// A minute of work, the wall clock set, another minute of work; the status line's "Worked today"
// and "Session" against the file read back: today's Active time within today's bounds, and the
// session's Active time summed over its spans, which is the two minutes that passed (on the
// wall clock, when it was moved by less than a second).
TEST_P(clockChange, statusLineAndFileAgree) {
    clock.set("09:00:00");
    begin(w, task{});
    for (int i = 0; i < 60; ++i) {
        tickAfter(seconds(1));
    }
    clock.current = timeline::wallShifted(clock.current, GetParam().shift);
    for (int i = 0; i < 60; ++i) {
        tickAfter(seconds(1));
    }
    ASSERT_TRUE(w.tracking().persist(clock.now(), true));

    const result<ledger> reloaded = load(historyFile, files);
    ASSERT_TRUE(reloaded) << reloaded.err().text;
    // A step of up to a second is the wall clock's own wander, which the written times follow; a
    // step back shorter than the minute-long span before it takes the repeated seconds off that span.
    const duration shift = GetParam().shift;
    const bool followed = shift <= seconds(1) && shift > -minutes(1);
    duration sessionActive{0};
    std::optional<entry> before;
    for (const entry& e : reloaded.value().History) {
        EXPECT_LE(e.Start, e.End) << formatRfc3339(e.Start) << " " << formatRfc3339(e.End);
        if (before && followed) {
            EXPECT_LE(before->End, e.Start) << "overlapping spans: " << formatRfc3339(before->End) << " "
                                            << formatRfc3339(e.Start);
        }
        before = e;
        if (e.Kind == kind::active) {
            sessionActive += e.End - e.Start;
        }
    }
    const periodBounds today = bounds(period::day, wallOnly(clock.now()), 0);
    const duration todayActive = totals(reloaded.value().entries(), today.start, today.end, -1).active;
    EXPECT_EQ(sessionActive, minutes(2) + (followed ? shift : duration(0)));
    EXPECT_EQ(shown(ids::status).substr(0, 46),
              "Worked today  " + elapsed(todayActive) + "       Session  " + elapsed(sessionActive));
}

INSTANTIATE_TEST_SUITE_P(Settings, clockChange,
                         ::testing::Values(clockSetting{"setBackAnHour", -hours(1)},
                                           clockSetting{"setForwardAnHour", hours(1)},
                                           clockSetting{"setBackIntoYesterday", -hours(10)},
                                           clockSetting{"setForwardIntoTomorrow", hours(15)},
                                           clockSetting{"setBackASecondAndAHalf", -milliseconds(1500)},
                                           clockSetting{"setBackTwoSeconds", -seconds(2)},
                                           clockSetting{"setBackHalfAMinute", -seconds(30)},
                                           clockSetting{"movedHalfASecond", milliseconds(500)}),
                         [](const auto& setting) { return std::string(setting.param.label); });

}  // namespace
}  // namespace lumbrel::testing
