/*
 * Does the arithmetic, calendar conversion and RFC 3339 text of instants. An instant is held as
 * Unix seconds and nanoseconds, with an offset that matters only when it is split into civil
 * fields, and perhaps a monotonic reading. `civilOf` goes from the moment to the fields;
 * `fixedInstant` and `localInstant` go back, normalising fields out of range. Instants marked
 * local have their offset looked up again whenever arithmetic moves them, while the others keep
 * theirs. Writing and parsing pass through the same civil fields.
 */
#include "ledger/time/instant.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ledger/time/local_offsets.h"
#include "ledger/time/zone.h"

namespace lumbrel {

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;
constexpr std::int64_t secondsPerDay = 86'400;

// From the remainder, not a - floorDiv(a, b) * b: that product overflows for the most negative
// durations.
std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so a remainder with the wrong sign is moved up by `b`:
    // -1 modulo 86400 gives 86399, the last second of the day before.
    const std::int64_t r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// The limit is one second under what fits, which leaves room for the nanosecond difference, itself
// less than a second either way. Past it the result sticks at the largest or smallest duration.
duration saturatingDifference(std::int64_t aSeconds, std::int64_t aNanos, std::int64_t bSeconds,
                              std::int64_t bNanos) {
    // Whole seconds of a 64-bit nanosecond count: about 292 years either way.
    constexpr std::int64_t limitSeconds = std::numeric_limits<std::int64_t>::max() / nanosPerSecond - 1;
    const std::int64_t seconds = aSeconds - bSeconds;  // instants lie within years 0 to 9999
    if (seconds > limitSeconds) {
        return duration::max();
    }
    if (seconds < -limitSeconds) {
        return duration::min();
    }
    return duration(seconds * nanosPerSecond + (aNanos - bNanos));
}

// Monotonic readings come from outside (the platform clock or a fake one); arithmetic on them
// must not wrap.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both operands have the same sign, so the sign of `b` tells
        // which end was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void civilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day falls at the
    // end, and 400 years are always 146097 days.
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01 `doe` is 135080, which gives
    // (135080 - 92 + 3 - 0) / 365 = 369, hence the March-based year 1969.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year but belong to the next civil one, so 1969
    // becomes 1970 in that example.
    if (m <= 2) {
        ++y;
    }
}

// Seconds of a normalised civil date-time read as if it were UTC.
std::int64_t civilSeconds(const civil& c, std::int64_t& nanosOut) {
    // Nanoseconds carry into seconds and months into years; days, hours, minutes and seconds need
    // no carry, because they are simply added up as seconds.
    std::int64_t nanos = c.nanos;
    std::int64_t second = c.second + floorDiv(nanos, nanosPerSecond);
    nanosOut = floorMod(nanos, nanosPerSecond);
    std::int64_t month0 = c.month - 1;
    const std::int64_t year = c.year + floorDiv(month0, 12);
    month0 = floorMod(month0, 12);
    // Counting on from the first of the month lets the day run over: 31 February 2025 is 30 days
    // after the 1st, which is 3 March.
    const std::int64_t days = daysFromCivil(year, month0 + 1, 1) + (c.day - 1);
    return days * secondsPerDay + c.hour * 3600 + c.minute * 60 + second;
}

// Changes only how the moment is shown; the seconds and any monotonic reading stay as they were.
instant withLocalOffset(instant t) {
    t.offset = localOffsetAt(t.unixSeconds);
    t.local = true;
    return t;
}

}  // namespace

// Rounds toward minus infinity, which moments before 1970 need: second -1 lies in day -1, where
// plain division would give day 0. `b` must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// The inverse of `civilFromDays`, with the same March-based year. The month must be 1 to 12, so
// `civilSeconds` normalises it first.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

instant instant::utc(std::int64_t unixSeconds, std::int32_t nanos) {
    instant t;
    t.unixSeconds = unixSeconds;
    t.nanos = nanos;
    return t;
}

instant instant::fixed(std::int64_t unixSeconds, std::int32_t nanos, std::int32_t offsetSeconds) {
    instant t = utc(unixSeconds, nanos);
    t.offset = offsetSeconds;
    return t;
}

// With two monotonic readings they alone decide, so setting the wall clock back does not reorder
// readings. Otherwise the wall time decides; the offset never counts, and 12:00+02:00 equals
// 10:00Z.
std::strong_ordering operator<=>(const instant& a, const instant& b) {
    if (a.hasMono && b.hasMono) {
        return a.mono <=> b.mono;
    }
    if (a.unixSeconds != b.unixSeconds) {
        return a.unixSeconds <=> b.unixSeconds;
    }
    return a.nanos <=> b.nanos;
}

bool operator==(const instant& a, const instant& b) {
    return (a <=> b) == std::strong_ordering::equal;
}

duration operator-(const instant& a, const instant& b) {
    if (a.hasMono && b.hasMono) {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a.mono, b.mono, &difference)) {
            // A difference overflows only when the signs differ, so the plain comparison gives its
            // direction.
            return a.mono > b.mono ? duration::max() : duration::min();
        }
        return duration(difference);
    }
    return saturatingDifference(a.unixSeconds, a.nanos, b.unixSeconds, b.nanos);
}

instant operator+(const instant& a, duration d) {
    instant t = a;
    const std::int64_t ns = d.count();
    // The floor split keeps the nanosecond part from going negative. Adding -1 ns to a whole
    // second gives -1 second and 999999999 ns; `total` stays below two seconds, so at most one
    // carries.
    const std::int64_t total = static_cast<std::int64_t>(a.nanos) + floorMod(ns, nanosPerSecond);
    t.unixSeconds = a.unixSeconds + floorDiv(ns, nanosPerSecond) + total / nanosPerSecond;
    t.nanos = static_cast<std::int32_t>(total % nanosPerSecond);
    if (a.hasMono) {
        t.mono = saturatingSum(a.mono, ns);
    }
    // The moved instant may lie across a clock change, so a local one needs its offset looked up
    // again.
    return a.local ? withLocalOffset(t) : t;
}

instant operator-(const instant& a, duration d) {
    // The smallest duration has no positive counterpart, and negating it would overflow; the
    // largest is used instead, one nanosecond short.
    if (d == duration::min()) {
        return a + duration::max();
    }
    return a + (-d);
}

civil civilOf(const instant& t) {
    // Adding the offset lets the UTC arithmetic below yield the fields of the carried zone.
    const std::int64_t shifted = t.unixSeconds + t.offset;
    const std::int64_t days = floorDiv(shifted, secondsPerDay);
    const std::int64_t secondOfDay = floorMod(shifted, secondsPerDay);
    civil c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = secondOfDay / 3600;
    c.minute = secondOfDay / 60 % 60;
    c.second = secondOfDay % 60;
    c.nanos = t.nanos;
    c.weekday = static_cast<int>(floorMod(days + 4, 7));  // 1970-01-01 was a Thursday
    return c;
}

instant toLocal(const instant& t) {
    return withLocalOffset(t);
}

instant fixedInstant(civil c, std::int32_t offsetSeconds) {
    std::int64_t nanos = 0;
    const std::int64_t seconds = civilSeconds(c, nanos);
    // The fields were read as if UTC, so the offset comes off: 12:00 at +02:00 is 10:00 UTC.
    return instant::fixed(seconds - offsetSeconds, static_cast<std::int32_t>(nanos), offsetSeconds);
}

// Reads the fields as wall time in the local zone. An offset is accepted only if the moment it
// yields really has that offset.
instant localInstant(civil c) {
    std::int64_t nanos = 0;
    const std::int64_t wall = civilSeconds(c, nanos);
    // The offset in force a day before and a day after covers any real zone's change; try the
    // earlier offset first so a repeated time gives its first occurrence.
    const std::int32_t before = localOffsetAt(wall - secondsPerDay);
    const std::int32_t after = localOffsetAt(wall + secondsPerDay);
    std::int64_t chosen = wall - before;
    if (localOffsetAt(chosen) != before) {
        const std::int64_t other = wall - after;
        // A skipped time: neither offset reproduces it; keep the offset from before the change.
        if (localOffsetAt(other) == after) {
            // In a change from +01:00 to +02:00 at 02:00, a wall time of 02:30 gives 01:30Z by the
            // first offset and 00:30Z by the second. Neither moment has the offset that produced
            // it, so 01:30Z stays and shows as 03:30.
            chosen = other;
        }
    }
    instant t = instant::utc(chosen, static_cast<std::int32_t>(nanos));
    return withLocalOffset(t);
}

// Moves the fields, not a count of seconds, so a local time of day survives a clock change. Fields
// out of range are normalised on the way back: 31 January plus one month runs into March. The
// result does not take over the monotonic reading of `t`.
instant addCalendar(const instant& t, std::int64_t years, std::int64_t months, std::int64_t days) {
    civil c = civilOf(t);
    c.year += years;
    c.month += months;
    c.day += days;
    return t.local ? localInstant(c) : fixedInstant(c, t.offset);
}

namespace {

// An instant's text, built on the stack and appended to its string in one step: the history
// writer formats two instants per span, hundreds of thousands per save.
class instantText {
public:
    void put(char c) { data_[size_++] = c; }

    // `value` with at least `width` digits, zero-padded.
    void digits(std::int64_t value, int width) {
        // The quick path for values that are not negative and have at most nine digits; others go
        // to snprintf.
        if (value >= 0 && value < std::int64_t{1'000'000'000} && width <= 9) {
            int length = width;
            // Each digit beyond `width` lengthens the field instead of being cut: 12345 at width 4
            // leaves 1 after dividing by 10000, so five digits are written.
            for (std::int64_t rest = value / kPowers[width]; rest != 0; rest /= 10) {
                ++length;
            }
            for (int k = length - 1; k >= 0; --k) {
                // Digits come off lowest first, so they are filled in from the right.
                data_[size_ + static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
                value /= 10;
            }
            size_ += static_cast<std::size_t>(length);
            return;
        }
        const int written = std::snprintf(data_ + size_, sizeof data_ - size_, "%0*lld", width,
                                          static_cast<long long>(value));
        size_ += static_cast<std::size_t>(std::max(written, 0));
    }

    void appendTo(std::string& out) const { out.append(data_, size_); }

private:
    static constexpr std::int64_t kPowers[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000,
                                               100'000'000, 1'000'000'000};
    char data_[96];  // room for every field at its widest
    std::size_t size_ = 0;
};

void putDateTime(instantText& out, const civil& c) {
    out.digits(c.year, 4);
    out.put('-');
    out.digits(c.month, 2);
    out.put('-');
    out.digits(c.day, 2);
    out.put('T');
    out.digits(c.hour, 2);
    out.put(':');
    out.digits(c.minute, 2);
    out.put(':');
    out.digits(c.second, 2);
}

// RFC 3339 has no seconds in an offset, yet local mean time (the local zone before 1900, the
// zero instant included) has them. The text is written in the offset cut to whole minutes, so
// it still names the same moment and the zero instant reads back as the zero instant.
std::int32_t writtenOffset(const instant& t) {
    // The division drops the seconds toward zero on both sides of UTC: 1172 becomes 1140 and -1172
    // becomes -1140.
    return t.offset / 60 * 60;
}

void putZone(instantText& out, std::int32_t offset) {
    if (offset == 0) {
        out.put('Z');
        return;
    }
    std::int32_t minutes = offset / 60;
    if (offset < 0) {
        out.put('-');
        // The sign is written apart from the digits, since the hours may be 0: -1800 seconds must
        // read -00:30.
        minutes = -minutes;
    } else {
        out.put('+');
    }
    out.digits(minutes / 60, 2);
    out.put(':');
    out.digits(minutes % 60, 2);
}

// The fields must use the same cut offset that `putZone` prints, or the text would name another
// moment.
civil writtenCivil(const instant& t) {
    instant written = t;
    written.offset = writtenOffset(t);
    return civilOf(written);
}

}  // namespace

void appendRfc3339(std::string& out, const instant& t) {
    instantText text;
    putDateTime(text, writtenCivil(t));
    // The guard also keeps the loop below finite, since zero would divide by ten forever.
    if (t.nanos != 0) {
        std::int32_t fraction = t.nanos;
        int digits = 9;
        // Trailing zeros go and the width shrinks with them: 5000000 ns becomes 5 at width 3,
        // written as .005.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text.put('.');
        text.digits(fraction, digits);
    }
    putZone(text, writtenOffset(t));
    text.appendTo(out);
}

std::string formatRfc3339(const instant& t) {
    std::string out;
    out.reserve(36);
    appendRfc3339(out, t);
    return out;
}

// The fraction is dropped, not rounded.
std::string formatRfc3339Seconds(const instant& t) {
    instantText text;
    putDateTime(text, writtenCivil(t));
    putZone(text, writtenOffset(t));
    std::string out;
    text.appendTo(out);
    return out;
}

namespace {

// Accepts ASCII digits only, with no sign or space. On failure `value` may hold a partial number,
// so callers must not use it.
bool readDigits(std::string_view s, std::size_t at, std::size_t count, std::int64_t& value) {
    if (at + count > s.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool leapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` indexes the table, so it must already be known to be 1 to 12.
std::int64_t daysInMonth(std::int64_t y, std::int64_t m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

}  // namespace

namespace {

// Both public overloads share this parser and differ only in how the local offset is found.
template <class offsetLookup>
std::optional<instant> parseRfc3339With(std::string_view s, offsetLookup&& localOffset) {
    civil c;
    // The order matters: the length test comes before the first separator is read, so the fixed
    // positions below exist.
    if (!readDigits(s, 0, 4, c.year) || s.size() < 19 || s[4] != '-' || !readDigits(s, 5, 2, c.month) ||
        s[7] != '-' || !readDigits(s, 8, 2, c.day) || s[10] != 'T' || !readDigits(s, 11, 2, c.hour) ||
        s[13] != ':' || !readDigits(s, 14, 2, c.minute) || s[16] != ':' || !readDigits(s, 17, 2, c.second)) {
        return std::nullopt;
    }
    // The month is tested before `daysInMonth` uses it. A leap second, written as 60, is refused.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour > 23 ||
        c.minute > 59 || c.second > 59) {
        return std::nullopt;
    }
    std::size_t i = 19;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t first = i;
        std::int64_t nanos = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Digits past the ninth are read but dropped, so a finer fraction is cut to
            // nanoseconds.
            if (i - first < 9) {
                nanos = nanos * 10 + (s[i] - '0');
            }
            ++i;
        }
        if (i == first) {
            return std::nullopt;
        }
        // Scales a short fraction up: .5 reads as 5 and takes eight more zeros to become
        // 500000000.
        for (std::size_t k = i - first; k < 9; ++k) {
            nanos *= 10;
        }
        c.nanos = nanos;
    }
    // A zone is required; a bare date and time is refused.
    if (i >= s.size()) {
        return std::nullopt;
    }
    if (s[i] == 'Z') {
        if (i + 1 != s.size()) {
            return std::nullopt;
        }
        return fixedInstant(c, 0);
    }
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    // The length test fixes the zone at exactly six characters ending the text, which must hold
    // before `s[i + 3]` is read.
    if ((s[i] != '+' && s[i] != '-') || i + 6 != s.size() || !readDigits(s, i + 1, 2, hours) || s[i + 3] != ':' ||
        !readDigits(s, i + 4, 2, minutes) || hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    const auto offset = static_cast<std::int32_t>((hours * 60 + minutes) * 60 * (s[i] == '-' ? -1 : 1));
    instant t = fixedInstant(c, offset);
    // The text carries no zone name, so an instant counts as local when its offset is the one the
    // local zone has at that moment. Later arithmetic then follows clock changes. Text ending in Z
    // returned earlier and skips this test.
    if (localOffset(t.unixSeconds) == offset) {
        t.local = true;
    }
    return t;
}

}  // namespace

std::optional<instant> parseRfc3339(std::string_view text) {
    return parseRfc3339With(text, localOffsetAt);
}

// For a caller that brings its own `localOffsets`, which must outlive only this call.
std::optional<instant> parseRfc3339(std::string_view text, localOffsets& offsets) {
    return parseRfc3339With(text, [&offsets](std::int64_t unixSeconds) { return offsets.at(unixSeconds); });
}

}  // namespace lumbrel
