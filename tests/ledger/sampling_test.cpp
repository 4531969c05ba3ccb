// The sampling rule, on the timelines that define it.
#include <gtest/gtest.h>

#include "ledger/ledger.h"

namespace lumbrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// 2025-03-04 in UTC; samples carry a monotonic reading like clock instants do.
instant at(int hour, int minute, int second, int millis = 0) {
    instant t = instant::utc(1741046400 + hour * 3600 + minute * 60 + second, millis * 1'000'000);
    t.hasMono = true;
    t.mono = (t.unixSeconds - 1741046400) * 1'000'000'000LL + t.nanos;
    return t;
}

ledger runningSince(const instant& start, const char* app) {
    ledger l;
    l.start(start, task{}, app);
    return l;
}

// samples     09:00 ... 09:09:59 09:10:00  09:10:01
// spans       [Active A--------)[Active B ...
TEST(Sampling, ApplicationChangeSplitsAtTheSample) {
    ledger l = runningSince(at(9, 0, 0), "A");
    l.Current->End = at(9, 9, 59);  // sampled every second since 09:00
    l.sample(at(9, 10, 0), milliseconds(400), "A");
    EXPECT_TRUE(l.History.empty());
    l.sample(at(9, 10, 1), milliseconds(200), "B");
    ASSERT_EQ(l.History.size(), 1u);
    EXPECT_EQ(l.History[0].End, at(9, 10, 1));
    EXPECT_EQ(l.Current->App, "B");
    EXPECT_EQ(l.Current->Start, at(9, 10, 1));
}

}  // namespace
}  // namespace lumbrel
