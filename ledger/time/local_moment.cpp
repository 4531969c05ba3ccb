#include "ledger/time/local_moment.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <vector>

#include "ledger/time/date_text.h"
#include "ledger/time/zone.h"

namespace lumbrel {

namespace {

constexpr std::int64_t secondsPerDay = 86400;

constexpr const char* monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// Reads the typed text from left to right.
class cursor {
public:
    explicit cursor(std::string_view text) : rest_(text) {}

    bool atEnd() const { return rest_.empty(); }
    bool peekDigit() const { return !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; }
    bool take(char c) {
        if (rest_.empty() || rest_.front() != c) {
            return false;
        }
        rest_.remove_prefix(1);
        return true;
    }
    // At least `fewest` and at most `most` digits, as one number.
    bool number(int fewest, int most, std::int64_t& value) {
        value = 0;
        int count = 0;
        while (count < most && peekDigit()) {
            value = value * 10 + (rest_.front() - '0');
            rest_.remove_prefix(1);
            ++count;
        }
        return count >= fewest && !peekDigit();
    }
    bool spaces() {
        const std::size_t blank = std::min(rest_.find_first_not_of(" \t"), rest_.size());
        rest_.remove_prefix(blank);
        return blank > 0;
    }
    // Whether a date "YYYY-" starts here, rather than a time "H:" or "HH:".
    bool atDate() const { return rest_.size() > 4 && rest_[4] == '-'; }

private:
    std::string_view rest_;
};

// The parts of a moment as typed, before they are checked.
struct typedMoment {
    std::optional<civil> date;
    std::optional<civil> time;
    std::optional<std::int32_t> offset;  // seconds east of UTC
};

bool readDate(cursor& in, civil& date) {
    return in.number(4, 4, date.year) && in.take('-') && in.number(1, 2, date.month) && in.take('-') &&
           in.number(1, 2, date.day);
}

bool readTime(cursor& in, civil& time) {
    if (!in.number(1, 2, time.hour) || !in.take(':') || !in.number(2, 2, time.minute)) {
        return false;
    }
    return !in.take(':') || in.number(2, 2, time.second);
}

bool readOffset(cursor& in, std::int32_t& offset) {
    if (in.take('Z') || in.take('z')) {
        offset = 0;
        return true;
    }
    const bool west = in.take('-');
    if (!west && !in.take('+')) {
        return false;
    }
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    if (!in.number(2, 2, hours) || !in.take(':') || !in.number(2, 2, minutes) || hours > 23 || minutes > 59) {
        return false;
    }
    offset = static_cast<std::int32_t>((hours * 3600 + minutes * 60) * (west ? -1 : 1));
    return true;
}

std::optional<typedMoment> readParts(std::string_view text) {
    cursor in(text);
    typedMoment parts;
    in.spaces();
    if (in.atDate()) {
        civil date;
        if (!readDate(in, date)) {
            return std::nullopt;
        }
        parts.date = date;
        const bool apart = in.spaces();
        if (in.atEnd()) {
            return parts;
        }
        if (!apart && !in.take('T') && !in.take('t')) {
            return std::nullopt;
        }
    }
    civil time;
    if (!readTime(in, time)) {
        return std::nullopt;
    }
    parts.time = time;
    in.spaces();
    if (!in.atEnd()) {
        std::int32_t offset = 0;
        if (!readOffset(in, offset)) {
            return std::nullopt;
        }
        parts.offset = offset;
        in.spaces();
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }
    return parts;
}

bool leapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
    constexpr std::int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// What is wrong with a date as typed, if anything.
std::optional<std::string> dateProblem(const civil& d) {
    if (d.year < 1) {
        return "there is no year 0";
    }
    if (d.month < 1 || d.month > 12) {
        return std::to_string(d.year) + " has no month " + std::to_string(d.month);
    }
    if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) {
        return std::string(monthNames[d.month - 1]) + " " + std::to_string(d.year) + " has no day " +
               std::to_string(d.day);
    }
    return std::nullopt;
}

// "09:30", or "09:30:15" when there are seconds.
std::string clockText(std::int64_t hour, std::int64_t minute, std::int64_t second) {
    char text[40];
    if (second == 0) {
        std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, hour, minute);
    } else {
        std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, hour, minute, second);
    }
    return text;
}

std::string offsetText(std::int32_t offset) {
    const std::int32_t size = offset < 0 ? -offset : offset;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(size / 3600),
                  static_cast<int>(size / 60 % 60));
    return text;
}

// A local calendar date and time as seconds on a wall clock that never changes.
std::int64_t wallSeconds(const civil& c) {
    return daysFromCivil(c.year, c.month, c.day) * secondsPerDay + c.hour * 3600 + c.minute * 60 + c.second;
}

// The moments (Unix seconds) at which the local clocks show `wall`, earliest first: none in an
// hour they skip, two in one they repeat. The offsets a day before and a day after cover any
// real zone's change.
std::vector<std::int64_t> showings(std::int64_t wall) {
    std::vector<std::int64_t> found;
    for (const std::int32_t offset : {localOffsetAt(wall - secondsPerDay), localOffsetAt(wall + secondsPerDay)}) {
        const std::int64_t at = wall - offset;
        if (localOffsetAt(at) == offset && std::find(found.begin(), found.end(), at) == found.end()) {
            found.push_back(at);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Why the clocks never show `wall` on `date`: the local time at which they went forward.
std::string skippedTime(const civil& date, const civil& time, std::int64_t wall) {
    const std::string what = clockText(time.hour, time.minute, time.second) + " does not exist on " +
                             isoDateText(date);
    // Before the change the clock read the earlier offset: the change lies between the two
    // readings of `wall`, and the last second before it shows where the clocks jumped.
    std::int64_t low = wall - localOffsetAt(wall + secondsPerDay);
    std::int64_t high = wall - localOffsetAt(wall - secondsPerDay);
    const std::int32_t earlier = localOffsetAt(low);
    if (low >= high || localOffsetAt(high) == earlier) {
        return what + ": the clocks skip it";
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (localOffsetAt(middle) == earlier ? low : high) = middle;
    }
    const std::int64_t ofDay = ((high + earlier) % secondsPerDay + secondsPerDay) % secondsPerDay;
    return what + ": clocks went forward at " + clockText(ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
}

instant dayStartOf(const civil& date) {
    return localInstant(civil{.year = date.year, .month = date.month, .day = date.day});
}

}  // namespace

result<instant> readLocalMoment(std::string_view text, dateAlone alone, const instant& now) {
    const auto parts = readParts(text);
    if (!parts) {
        return error{"\"" + std::string(text) + "\" is not a date and time like 2025-03-05 09:30"};
    }
    civil date = parts->date ? *parts->date : civilOf(toLocal(now));
    if (const auto wrong = dateProblem(date)) {
        return error{*wrong};
    }
    if (!parts->time) {
        if (alone == dateAlone::dayEnd) {
            ++date.day;  // normalised: the day after the last of a month is the first of the next
        }
        return dayStartOf(date);
    }
    const civil& time = *parts->time;
    if (time.hour > 23 || time.minute > 59 || time.second > 59) {
        return error{clockText(time.hour, time.minute, time.second) + " is not a time of day"};
    }
    civil c{.year = date.year, .month = date.month, .day = date.day, .hour = time.hour, .minute = time.minute,
            .second = time.second};
    if (parts->offset) {
        return toLocal(fixedInstant(c, *parts->offset));
    }
    const std::int64_t wall = wallSeconds(c);
    const std::vector<std::int64_t> at = showings(wall);
    if (at.empty()) {
        return error{skippedTime(date, time, wall)};
    }
    return toLocal(instant::utc(at.front()));
}

result<instant> readLocalDate(std::string_view text) {
    cursor in(text);
    civil date;
    if (!readDate(in, date) || !in.atEnd()) {
        return error{"\"" + std::string(text) + "\" is not a date like 2025-03-05"};
    }
    if (const auto wrong = dateProblem(date)) {
        return error{*wrong};
    }
    return dayStartOf(date);
}

std::string localMomentText(const instant& t) {
    const instant local = toLocal(t);
    const civil c = civilOf(local);
    std::string text = isoDateText(c) + " " + clockText(c.hour, c.minute, c.second);
    const std::vector<std::int64_t> at = showings(wallSeconds(c));
    if (at.size() > 1 && local.unixSeconds != at.front()) {
        text += offsetText(local.offset);
    }
    return text;
}

}  // namespace lumbrel
