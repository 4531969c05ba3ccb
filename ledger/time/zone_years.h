#pragma once
// Zones whose rules are given a year at a time, as Windows gives them
// (GetTimeZoneInformationForYear): the year is the local one, so a moment within hours of New
// Year in UTC may fall under the rules of the year before or after its UTC year. Platform-neutral,
// so the choice of year is tested natively on zone tables of the tests' own.

#include <cstdint>
#include <functional>
#include <optional>

namespace lumbrel {

// The offset, in seconds east of UTC, at the moment asked for under the rules of the local year
// `year`; none when those rules cannot be read.
using offsetUnderYear = std::function<std::optional<std::int32_t>(std::int64_t year)>;

// The offset at `unixSeconds` under the rules of the year it falls in. A year's rules hold from
// its New Year's midnight as the rules of the year before tell the local time, so a zone that
// changes its offset then changes it at that midnight. None when rules cannot be read.
std::optional<std::int32_t> offsetByLocalYear(std::int64_t unixSeconds, const offsetUnderYear& offsetUnder);

}  // namespace lumbrel
