#include "ledger/time/zone_years.h"

#include "ledger/time/instant.h"

namespace lumbrel {

namespace {

constexpr std::int64_t secondsPerDay = 86'400;

std::int64_t yearAt(std::int64_t unixSeconds, std::int32_t offset) {
    return civilOf(instant::fixed(unixSeconds, 0, offset)).year;
}

}  // namespace

std::optional<std::int32_t> offsetByLocalYear(std::int64_t unixSeconds, const offsetUnderYear& offsetUnder) {
    const std::int64_t utcYear = yearAt(unixSeconds, 0);
    const std::optional<std::int32_t> underUtcYear = offsetUnder(utcYear);
    if (!underUtcYear) {
        return std::nullopt;
    }
    // Already in the next year by this year's rules: past its New Year, so under its rules.
    if (yearAt(unixSeconds, *underUtcYear) > utcYear) {
        return offsetUnder(utcYear + 1);
    }
    // Within a day of New Year in UTC, the year before may not have ended yet by its own rules
    // (zones west of UTC, or one that sets its clocks back then). No offset is a day or more.
    const std::int64_t newYear = daysFromCivil(utcYear, 1, 1) * secondsPerDay;
    if (unixSeconds - newYear < secondsPerDay) {
        const std::optional<std::int32_t> underYearBefore = offsetUnder(utcYear - 1);
        if (!underYearBefore) {
            return std::nullopt;
        }
        if (yearAt(unixSeconds, *underYearBefore) < utcYear) {
            return underYearBefore;
        }
    }
    return underUtcYear;
}

}  // namespace lumbrel
