// Zones whose rules come a year at a time: a moment near New Year takes the rules of the year it
// falls in locally, not those of its UTC year.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/time/zone_years.h"

namespace lumbrel {
namespace {

constexpr std::int32_t hour = 3600;

// A zone table of the test's own: one fixed offset a year, as where a country moves its clocks
// for good on New Year's Day. A year missing from the table has no readable rules.
struct zoneTable {
    zoneTable(std::map<std::int64_t, std::int32_t> byYear) : offsets(std::move(byYear)) {}

    std::map<std::int64_t, std::int32_t> offsets;

    std::optional<std::int32_t> at(const char* utc) const {
        const std::optional<instant> t = parseRfc3339(utc);
        EXPECT_TRUE(t.has_value()) << utc;
        asked.clear();
        return offsetByLocalYear(t->unixSeconds, [this](std::int64_t year) -> std::optional<std::int32_t> {
            asked.push_back(year);
            const auto found = offsets.find(year);
            return found == offsets.end() ? std::nullopt : std::optional<std::int32_t>(found->second);
        });
    }
    mutable std::vector<std::int64_t> asked;
};

TEST(ZoneYears, AMomentNearNewYearTakesTheRulesOfItsLocalYear) {
    const struct {
        const char* label;
        zoneTable zone;
        const char* utc;
        std::optional<std::int32_t> offset;
    } cases[] = {
        // UTC+3 until the end of 2025, UTC+4 from New Year 2026 (local midnight = 21:00 UTC).
        //   UTC     20:59:59       21:00:00 (Dec 31)      00:30 (Jan 1)
        //   local   23:59:59 +3    01:00:00 +4             04:30 +4
        {"east, the last second of the old year", {{{2025, 3 * hour}, {2026, 4 * hour}}}, "2025-12-31T20:59:59Z", 3 * hour},
        {"east, New Year's midnight", {{{2025, 3 * hour}, {2026, 4 * hour}}}, "2025-12-31T21:00:00Z", 4 * hour},
        {"east, the last UTC hour of the year", {{{2025, 3 * hour}, {2026, 4 * hour}}}, "2025-12-31T23:30:00Z", 4 * hour},
        {"east, the first UTC hour of the year", {{{2025, 3 * hour}, {2026, 4 * hour}}}, "2026-01-01T00:30:00Z", 4 * hour},
        // Clocks set back two hours at New Year: local midnight by the old rules is 21:00 UTC,
        // after which the new rules hold even though they put the local time back in 2025.
        {"east, set back at New Year, before", {{{2025, 3 * hour}, {2026, 1 * hour}}}, "2025-12-31T20:30:00Z", 3 * hour},
        {"east, set back at New Year, after", {{{2025, 3 * hour}, {2026, 1 * hour}}}, "2025-12-31T22:30:00Z", 1 * hour},
        // UTC-10 until the end of 2025, UTC-11 from New Year 2026 (local midnight = 10:00 UTC on
        // January 1): for ten hours of the UTC year 2026 the rules of 2025 still hold.
        {"west, the evening of New Year's Eve", {{{2025, -10 * hour}, {2026, -11 * hour}}}, "2026-01-01T05:00:00Z", -10 * hour},
        {"west, the last second of the old year", {{{2025, -10 * hour}, {2026, -11 * hour}}}, "2026-01-01T09:59:59Z", -10 * hour},
        {"west, New Year's midnight", {{{2025, -10 * hour}, {2026, -11 * hour}}}, "2026-01-01T10:00:00Z", -11 * hour},
        {"west, set forward at New Year, before", {{{2025, -12 * hour}, {2026, -10 * hour}}}, "2026-01-01T11:00:00Z", -12 * hour},
        {"west, set forward at New Year, after", {{{2025, -12 * hour}, {2026, -10 * hour}}}, "2026-01-01T12:00:00Z", -10 * hour},
        // Away from New Year only the UTC year's rules are read.
        {"midsummer", {{{2025, 3 * hour}}}, "2025-07-01T12:00:00Z", 3 * hour},
        {"unreadable rules", {{{2026, 4 * hour}}}, "2025-12-31T21:30:00Z", std::nullopt},
        {"the year before unreadable", {{{2026, -11 * hour}}}, "2026-01-01T05:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.zone.at(c.utc), c.offset) << c.label;
    }
}

TEST(ZoneYears, OnlyTheDaysAroundNewYearReadASecondYear) {
    const zoneTable zone({{2024, hour}, {2025, hour}, {2026, hour}});
    zone.at("2025-07-01T12:00:00Z");
    EXPECT_EQ(zone.asked, (std::vector<std::int64_t>{2025}));
    zone.at("2025-01-01T12:00:00Z");
    EXPECT_EQ(zone.asked, (std::vector<std::int64_t>{2025, 2024}));
    zone.at("2025-01-02T00:00:00Z");
    EXPECT_EQ(zone.asked, (std::vector<std::int64_t>{2025}));
    zone.at("2025-12-31T23:30:00Z");
    EXPECT_EQ(zone.asked, (std::vector<std::int64_t>{2025, 2026}));
}

}  // namespace
}  // namespace lumbrel
