// Periods and Hours rows on the Windows zone functions, in zones whose daylight-saving changes
// skip or repeat midnight. Runs once per zone (TZ set by ctest; Wine picks the Windows zone from
// it); without one of those zones in TZ the cases are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "tests/ledger/midnight_changes.h"

namespace lumbrel {
namespace {

using namespace testing;

class MidnightChangesOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        for (const midnightChange& candidate : midnightChanges) {
            if (tz != nullptr && std::string_view(candidate.zone) == tz) {
                zone = &candidate;
                return;
            }
        }
        GTEST_SKIP() << "these cases need TZ set to a zone that changes its clocks at midnight";
    }

    const midnightChange* zone = nullptr;
};

TEST_F(MidnightChangesOnWindows, PeriodsRunFromFirstInstantToFirstInstant) {
    expectPeriodBounds(*zone);
}

TEST_F(MidnightChangesOnWindows, EveryMomentLiesInItsOwnDay) {
    expectEveryMomentInItsOwnDay(*zone);
}

TEST_F(MidnightChangesOnWindows, HoursRowsFollowTheDates) {
    expectHoursRows(*zone);
}

}  // namespace
}  // namespace lumbrel
