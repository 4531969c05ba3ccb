#include "ledger/periods.h"

#include <charconv>

// A report view or period kind left out of a switch here fails the build.
#pragma GCC diagnostic error "-Wswitch"

namespace lumbrel {

namespace {

// The first instant of the date `c` (normalised: day 0 is the last of the month before) in the
// zone of `like`. Usually midnight; where a daylight-saving change skips midnight, the moment the
// clocks jump (01:00), and where it repeats midnight, its first occurrence.
instant firstInstantOf(const instant& like, civil c) {
    c.hour = 0;
    c.minute = 0;
    c.second = 0;
    c.nanos = 0;
    return like.local ? localInstant(c) : fixedInstant(c, like.offset);
}

// Monday 0 ... Sunday 6.
std::int64_t daysSinceMonday(const civil& date) {
    return (date.weekday + 6) % 7;
}

}  // namespace

// Every bound is the first instant of a calendar date, found from the date itself: a day with a
// daylight-saving change lasts 23 or 25 hours, and in zones that change at midnight a day may
// begin at 01:00, so neither adding 24 hours nor keeping the time of day of a shifted start
// finds the next day's beginning.
periodBounds bounds(period kind, const instant& at, std::int64_t offset) {
    civil first = civilOf(at);
    civil next = first;
    switch (kind) {
    case period::week:
        first.day += 7 * offset - daysSinceMonday(first);
        next.day = first.day + 7;
        return periodBounds{firstInstantOf(at, first), firstInstantOf(at, next)};
    case period::month:
        first.day = next.day = 1;
        first.month += offset;
        next.month = first.month + 1;
        return periodBounds{firstInstantOf(at, first), firstInstantOf(at, next)};
    case period::day:
        break;
    }
    // A day; so is a value cast from a number outside the three.
    first.day += offset;
    next.day = first.day + 1;
    return periodBounds{firstInstantOf(at, first), firstInstantOf(at, next)};
}

instant nextDayStart(const instant& t) {
    civil next = civilOf(t);
    next.day += 1;
    return firstInstantOf(t, next);
}

clippedSpan overlap(const entry& e, const instant& start, const instant& end) {
    return clippedSpan{start < e.Start ? e.Start : start, e.End < end ? e.End : end};
}

void addShare(activeIdle& sums, const entry& e, const instant& start, const instant& end, std::int64_t taskId) {
    if (taskId >= 0 && e.TaskID != taskId) {
        return;
    }
    const clippedSpan clipped = overlap(e, start, end);
    if (clipped.empty()) {
        return;
    }
    if (e.Kind == kind::idle) {
        sums.idle += clipped.length();
    } else if (e.Kind == kind::active) {
        sums.active += clipped.length();
    }
}

activeIdle totals(const spanView& spans, const instant& start, const instant& end, std::int64_t taskId) {
    activeIdle sums;
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            addShare(sums, spans[i], start, end, taskId);
        }
    }
    return sums;
}

// Written digit by digit rather than through printf: every tick makes several of these texts.
std::string elapsed(duration d) {
    const std::int64_t whole = d.count() < 0 ? 0 : d.count() / 1'000'000'000;
    const std::int64_t hours = whole / 3600;
    const auto minutes = static_cast<char>(whole / 60 % 60);
    const auto seconds = static_cast<char>(whole % 60);
    char text[32];
    char* end = text;
    if (hours < 10) {
        *end++ = '0';
    }
    end = std::to_chars(end, text + sizeof text, hours).ptr;
    for (const char part : {minutes, seconds}) {
        *end++ = ':';
        *end++ = static_cast<char>('0' + part / 10);
        *end++ = static_cast<char>('0' + part % 10);
    }
    return std::string(text, end);
}

}  // namespace lumbrel
