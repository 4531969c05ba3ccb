// The Windows clock: local wall time plus a monotonic reading in nanoseconds.
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <optional>

#include "ledger/time/clock.h"
#include "ledger/time/zone.h"

namespace lumbrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(SystemClock, WallClockIsNowInTheLocalZone) {
    systemClock clock;
    const std::time_t before = std::time(nullptr);
    const instant t = clock.now();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(t.unixSeconds, before);
    EXPECT_LE(t.unixSeconds, after);
    EXPECT_TRUE(t.local);
    EXPECT_EQ(t.offset, localOffsetAt(t.unixSeconds));
}

// now()    first ---- Sleep(200 ms) ---- second
// mono     m1                            m2 = m1 + about 200 ms (in nanoseconds)
TEST(SystemClock, MonotonicReadingCountsNanoseconds) {
    systemClock clock;
    const instant first = clock.now();
    Sleep(200);
    const instant second = clock.now();
    ASSERT_TRUE(first.hasMono);
    ASSERT_TRUE(second.hasMono);
    EXPECT_GT(second, first);
    const duration elapsed = second - first;
    EXPECT_GE(elapsed, milliseconds(150));
    EXPECT_LT(elapsed, seconds(5));
    const duration wallElapsed = (second.unixSeconds - first.unixSeconds) * seconds(1) +
                                 std::chrono::nanoseconds(second.nanos - first.nanos);
    EXPECT_LT(std::chrono::abs(elapsed - wallElapsed), milliseconds(100)) << "both clocks run at one speed";
}

// The awake time (the unbiased interrupt time) runs with the monotonic reading while the machine
// is awake; only a sleep, which no test can take, would hold it back.
TEST(SystemClock, AwakeTimeRunsWhileTheMachineIsAwake) {
    systemClock clock;
    const instant first = clock.now();
    const std::optional<duration> awakeFirst = clock.awake();
    Sleep(200);
    const std::optional<duration> awakeSecond = clock.awake();
    const instant second = clock.now();
    ASSERT_TRUE(awakeFirst.has_value());
    ASSERT_TRUE(awakeSecond.has_value());
    const duration awake = *awakeSecond - *awakeFirst;
    EXPECT_GE(awake, milliseconds(150));
    EXPECT_LE(awake, second - first + milliseconds(50)) << "tick counters of about 16 ms";
}

}  // namespace
}  // namespace lumbrel
