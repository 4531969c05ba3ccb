#pragma once
// Histories shaped like a heavy user's: a year of working days, sessions of general tracking and
// of a dozen tasks, spans of a few minutes across a handful of applications, with idle, away and
// paused spans mixed in. Deterministic, so every run measures the same data.

#include <cstdint>
#include <string>

#include "ledger/time/instant.h"
#include "ledger/ledger.h"

namespace lumbrel::bench {

inline constexpr std::size_t heavyYearSpans = 250'000;

// The moment every generated history ends, fixed so that every run writes the same bytes. Its
// fraction has nine digits, as a sampled clock's almost always has: a whole second would write
// each span 20 bytes shorter and make histories of different sizes differ in shape.
inline const instant& benchNow() {
    static const instant now = toLocal(instant::utc(1741183629, 863'231'977));  // a Wednesday afternoon
    return now;
}

inline ledger generatedHistory(std::size_t spans, const instant& end) {
    static const char* const apps[] = {"code", "firefox", "OUTLOOK", "Teams", "explorer", "WINWORD", "excel", "slack"};
    static const spanKind kinds[] = {kind::active, kind::active, kind::active, kind::active, kind::idle, kind::away, kind::paused};
    ledger l;
    for (int t = 1; t <= 12; ++t) {
        (void)l.addTask("Task number " + std::to_string(t), t % 3 == 0);
    }
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // Spans lie back to back, ending at `end`; about 700 spans a working day.
    const std::int64_t spanSeconds = 137;
    instant at = end - std::chrono::seconds(static_cast<std::int64_t>(spans) * spanSeconds);
    at.hasMono = false;
    std::int64_t taskId = 0;
    for (std::size_t i = 0; i < spans; ++i) {
        if (i % 40 == 0) {
            taskId = static_cast<std::int64_t>(next() % 13);  // 0 is general tracking
        }
        entry e;
        e.Start = at;
        at = at + std::chrono::seconds(spanSeconds - 30 + static_cast<std::int64_t>(next() % 60));
        e.End = at;
        e.TaskID = taskId;
        e.TaskName = taskId == 0 ? "" : l.Tasks[static_cast<std::size_t>(taskId - 1)].Name;
        e.Kind = kinds[next() % 7];
        e.App = e.Kind == kind::active ? apps[next() % 8] : "";
        l.History.push_back(std::move(e));
    }
    return l;
}

}  // namespace lumbrel::bench
