// Periods and Hours rows in zones whose daylight-saving changes skip or repeat midnight.
#include <gtest/gtest.h>

#include "tests/ledger/midnight_changes.h"
#include "tests/ledger/scoped_zone.h"

namespace lumbrel {
namespace {

using namespace testing;

class MidnightChanges : public ::testing::TestWithParam<midnightChange> {
protected:
    // SetUp runs before the test body, so a skip here means no scopedZone is constructed.
    void SetUp() override { LUMBREL_SKIP_UNLESS_ZONE_SETTABLE(); }
};

TEST_P(MidnightChanges, PeriodsRunFromFirstInstantToFirstInstant) {
    // Declared before the check and kept to the end of the body, because the check's toLocal and
    // bounds calls take no zone argument.
    scopedZone zone(GetParam().zone);
    expectPeriodBounds(GetParam());
}

TEST_P(MidnightChanges, EveryMomentLiesInItsOwnDay) {
    scopedZone zone(GetParam().zone);
    expectEveryMomentInItsOwnDay(GetParam());
}

TEST_P(MidnightChanges, HoursRowsFollowTheDates) {
    scopedZone zone(GetParam().zone);
    expectHoursRows(GetParam());
}

// GoogleTest accepts only letters, digits and underscores in these names, so "America/Santiago"
// becomes "America_Santiago".
std::string zoneName(const ::testing::TestParamInfo<midnightChange>& info) {
    std::string name = info.param.zone;
    for (char& c : name) {
        // The cast matters because std::isalnum is undefined for negative char values other than
        // EOF.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Zones, MidnightChanges, ::testing::ValuesIn(midnightChanges), zoneName);

}  // namespace
}  // namespace lumbrel
