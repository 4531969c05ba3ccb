#pragma once
// Instants and spans written as times of day, for tests that read like timelines.
//
// at("09:40:00.5") is that time on one test day (2025-03-04, UTC) and carries a monotonic
// reading, as instants taken from the clock do: the nanoseconds since that day's midnight. So
// comparisons go by the monotonic reading, as they do while tracking.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"

namespace lumbrel {

// Failures print the moment instead of the record's bytes.
inline void PrintTo(const instant& t, std::ostream* os) {
    *os << formatRfc3339(t);
    if (t.hasMono) {
        *os << " (monotonic " << t.mono << " ns)";
    }
}

namespace timeline {

inline constexpr std::int64_t testDay = 1741046400;  // 2025-03-04T00:00:00Z
inline constexpr std::int64_t nanosPerSecond = 1'000'000'000;

// "hh:mm:ss" with an optional fraction of up to nine digits.
inline instant at(std::string_view clock) {
    const auto number = [&](std::size_t from, std::size_t count) {
        std::int64_t value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            value = value * 10 + (clock[i] - '0');
        }
        return value;
    };
    std::int64_t nanos = 0;
    if (clock.size() > 9) {
        const std::string_view fraction = clock.substr(9);
        nanos = number(9, fraction.size());
        for (std::size_t k = fraction.size(); k < 9; ++k) {
            nanos *= 10;
        }
    }
    const std::int64_t second = number(0, 2) * 3600 + number(3, 2) * 60 + number(6, 2);
    instant t = instant::utc(testDay + second, static_cast<std::int32_t>(nanos));
    t.hasMono = true;
    t.mono = second * nanosPerSecond + nanos;
    return t;
}

// The same moment with the wall clock moved by `shift`: a change of the system clock.
inline instant wallShifted(const instant& t, duration shift) {
    instant shifted = t + shift;
    shifted.mono = t.mono;
    return shifted;
}

// The same moment without its monotonic reading, as the history file gives it back: it compares
// and subtracts by the wall clock.
inline instant wallOnly(instant t) {
    t.hasMono = false;
    return t;
}

// The time of day that at() would take: from the monotonic reading when there is one.
inline std::string clockText(const instant& t) {
    const std::int64_t total = t.hasMono ? t.mono : (t.unixSeconds - testDay) * nanosPerSecond + t.nanos;
    const std::int64_t second = total / nanosPerSecond;
    const std::int64_t nanos = total % nanosPerSecond;
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(second / 3600),
                  static_cast<long long>(second / 60 % 60), static_cast<long long>(second % 60));
    std::string out = text;
    if (nanos != 0) {
        std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(nanos));
        std::string fraction = text;
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        out += fraction;
    }
    return out;
}

// "Active A 09:00:00..09:10:01": Kind, application when there is one, Start..End.
inline std::string describe(const entry& e) {
    std::string text(kindText(e.Kind));
    if (!e.App.empty()) {
        text += " " + e.App;
    }
    return text + " " + clockText(e.Start) + ".." + clockText(e.End);
}

// Every closed span, then the open one marked "open".
inline std::vector<std::string> spans(const ledger& l) {
    std::vector<std::string> out;
    for (const entry& e : l.History) {
        out.push_back(describe(e));
    }
    if (l.Current) {
        out.push_back(describe(*l.Current) + " open");
    }
    return out;
}

inline entry span(spanKind kind, std::string_view app, std::string_view start, std::string_view end) {
    entry e;
    e.Start = at(start);
    e.End = at(end);
    e.App = std::string(app);
    e.Kind = kind;
    return e;
}

// A ledger in session whose open span is `open`.
inline ledger sessionWith(const entry& open) {
    ledger l;
    l.Current = open;
    l.SessionStart = open.Start;
    return l;
}

}  // namespace timeline
}  // namespace lumbrel
