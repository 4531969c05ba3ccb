/*
 * Turns the options into bounds, the day starts within them and the instant that stands for now,
 * or into an error text for the user. Now is settled first, because a named period and a missing
 * --to are both counted from it. Then either a date range or a period gives the bounds, never a
 * mix of the two, and one loop derives the days for both.
 */
#include "companion/report_range.h"

#include "ledger/time/date_text.h"

namespace lumbrel {

namespace {

std::optional<period> periodNamed(std::string_view name) {
    if (name == "day") return period::day;
    if (name == "week") return period::week;
    if (name == "month") return period::month;
    return std::nullopt;
}

}  // namespace

std::string localDate(const instant& t) {
    return isoDateText(civilOf(toLocal(t)));
}

result<reportRange> resolveRange(const rangeOptions& options, const instant& clockNow) {
    reportRange range;
    range.now = clockNow;
    if (!options.at.empty()) {
        // A date alone stands for the end of that day: its reports hold the whole day.
        if (const auto day = readLocalDate(options.at)) {
            // One nanosecond before the next midnight is still inside the day; the midnight itself
            // would make a day's report cover the following day.
            range.now = nextDayStart(day.value()) - std::chrono::nanoseconds(1);
        } else if (const auto at = parseRfc3339(options.at)) {
            // The local zone decides the day, not the offset typed: 2025-03-05T23:30:00-05:00 is
            // 05:30 on 6 March for a machine at +01:00.
            range.now = toLocal(*at);
        } else {
            return error{"--at takes a date like 2025-03-05 or an instant like 2025-03-05T14:00:00+01:00, not " +
                         options.at};
        }
    }

    const bool anyRange = !options.from.empty() || !options.to.empty();
    if (anyRange) {
        // The offset is an optional, so an explicit --offset 0 counts as given and is refused too.
        if (!options.period.empty() || options.offset) {
            return error{"--from and --to choose the days themselves: leave out --period and --offset"};
        }
        if (options.from.empty()) {
            return error{"a range needs --from, its first day (--to alone is not enough)"};
        }
        const auto first = readLocalDate(options.from);
        if (!first) {
            return error{"--from: " + first.err().text};
        }
        // Without --to the range runs until today (the day of --at, when given).
        const auto last = readLocalDate(options.to.empty() ? localDate(range.now) : options.to);
        if (!last) {
            return error{"--to: " + last.err().text};
        }
        if (last.value() < first.value()) {
            return error{(options.to.empty() ? "today, " + localDate(range.now) + "," : "--to " + options.to) +
                         " is before --from " + options.from};
        }
        const civil a = civilOf(first.value());
        const civil b = civilOf(last.value());
        // Both ends are included, so the difference is one less than the days covered: 36524 means
        // 36525 days and passes, 36525 is refused.
        if (daysFromCivil(b.year, b.month, b.day) - daysFromCivil(a.year, a.month, a.day) >= maxRangeDays) {
            return error{"a range may span at most " + std::to_string(maxRangeDays) + " days"};
        }
        range.bounds = {first.value(), nextDayStart(last.value())};
    } else {
        const auto kind = periodNamed(options.period.empty() ? "day" : options.period);
        if (!kind) {
            return error{"--period: day, week or month, not " + options.period};
        }
        range.bounds = bounds(*kind, range.now, options.offset.value_or(0));
    }
    // Steps by calendar day and not by 24 hours, since a day on which the clocks change is shorter
    // or longer.
    for (instant day = range.bounds.start; day < range.bounds.end; day = nextDayStart(day)) {
        range.days.push_back(day);
    }
    return range;
}

}  // namespace lumbrel
