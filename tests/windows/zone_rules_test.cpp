// The Windows zone's rules as the tracker applies them: the daylight-saving setting honoured,
// and a reload that finds the same zone answering as before. ctest runs this per zone in TZ.
#include <gtest/gtest.h>

#include <windows.h>

#include "ledger/time/zone.h"
#include "ledger/time/zone_rules_windows.h"

namespace lumbrel {
namespace {

// The local hour at noon UTC on 1 July 2025 under `rules`.
int localHourAtJulyNoon(const TIME_ZONE_INFORMATION& rules) {
    SYSTEMTIME utc{2025, 7, 2, 1, 12, 0, 0, 0};
    SYSTEMTIME local{};
    EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(&rules, &utc, &local));
    return local.wHour;
}

TEST(zoneRules, withAutomaticDaylightSavingOffStandardTimeHoldsAllYear) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    ASSERT_NE(GetDynamicTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    TIME_ZONE_INFORMATION rules{};
    ASSERT_TRUE(zoneRulesForYear(zone, 2025, rules));
    if (rules.DaylightDate.wMonth == 0) {
        GTEST_SKIP() << "the zone in TZ has no summer time";
    }
    const int standardHour = 12 - (zone.Bias + zone.StandardBias) / 60;
    EXPECT_EQ(localHourAtJulyNoon(rules), 12 - (zone.Bias + rules.DaylightBias) / 60) << "summer time in July";

    // As Windows describes the zone once "Adjust for daylight saving time automatically" is off.
    DYNAMIC_TIME_ZONE_INFORMATION switchedOff = zone;
    switchedOff.DynamicDaylightTimeDisabled = TRUE;
    switchedOff.StandardDate = SYSTEMTIME{};
    switchedOff.DaylightDate = SYSTEMTIME{};
    ASSERT_TRUE(zoneRulesForYear(switchedOff, 2025, rules));
    EXPECT_EQ(localHourAtJulyNoon(rules), standardHour);
}

TEST(zoneRules, aReloadThatFindsTheSameZoneChangesNoOffset) {
    // 2025-01-15 and 2025-07-15 at noon UTC, and the days of this zone's changes around them.
    const std::int64_t moments[] = {1736942400, 1752580800, 1743296400, 1761440400};
    std::int32_t before[std::size(moments)];
    for (std::size_t i = 0; i < std::size(moments); ++i) {
        before[i] = localOffsetAt(moments[i]);
    }
    reloadLocalZone();
    for (std::size_t i = 0; i < std::size(moments); ++i) {
        EXPECT_EQ(localOffsetAt(moments[i]), before[i]) << moments[i];
    }
}

}  // namespace
}  // namespace lumbrel
