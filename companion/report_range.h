#pragma once
// The stretch of time a report covers: a fixed period (day, week or month, moved by an offset)
// or a range of local dates, both included. Every command that reports on a stretch of time
// turns its options into bounds and days here, so they all agree on what a choice means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/time/local_moment.h"
#include "ledger/periods.h"
#include "ledger/base/result.h"

namespace lumbrel {

// The options as the user gave them; an empty text was not given.
struct rangeOptions {
    std::string period;          // "day", "week" or "month"; "day" when neither it nor a range is given
    std::optional<std::int64_t> offset;  // whole periods; 0 is the period holding `at`
    std::string at;              // RFC 3339 instant standing for "now", or a date for its end; the clock when empty
    std::string from;            // YYYY-MM-DD local date, first day included
    std::string to;              // YYYY-MM-DD local date, last day included; the date of "now" when empty
};

struct reportRange {
    periodBounds bounds;        // [start, end): local midnights
    std::vector<instant> days;  // the local midnight of every day in [start, end)
    instant now;                // `at`, or the clock: days after it have not begun
};

// Longer ranges are almost surely a mistyped year, and each report row scans every span.
inline constexpr std::int64_t maxRangeDays = 36525;  // a hundred years

// The error's text says what is wrong with the options; callers treat it as a usage error.
result<reportRange> resolveRange(const rangeOptions& options, const instant& clockNow);

// YYYY-MM-DD of the instant in the machine's local zone.
std::string localDate(const instant& t);

}  // namespace lumbrel
