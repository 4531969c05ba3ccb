/*
 * Builds a repeatable history from the span's index alone, with no random numbers. It steps back
 * from the end by the whole length, then walks forward, each span starting where the one before it
 * stopped.
 */
#include "bench/history_generator.h"

#include <array>
#include <string>

namespace lumbrel::bench {

// Whole seconds: 31,536,000 / 250,000 gives 126, so the default history covers about 364.6 days.
std::vector<entry> generatedHistory(const instant& end, std::size_t count) {
    // 365 days of spans of about two minutes, cycling through tasks, kinds and applications.
    const duration step = std::chrono::seconds(365 * 86'400 / static_cast<std::int64_t>(count));
    static const std::array<std::string_view, 4> kinds = {kind::active, kind::active, kind::idle, kind::away};
    static const std::array<std::string_view, 5> apps = {"Code.exe", "firefox.exe", "OUTLOOK.EXE", "Teams.exe",
                                                         "explorer.exe"};
    std::vector<entry> history;
    history.reserve(count);
    instant start = toLocal(end) - step * static_cast<std::int64_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        entry e;
        e.Start = start;
        e.End = start + step;
        e.TaskID = static_cast<std::int64_t>(i % 7);
        e.TaskName = e.TaskID == 0 ? "" : "Task " + std::to_string(e.TaskID);
        e.Kind = std::string(kinds[i % kinds.size()]);
        // With 4 kinds, 5 applications and 7 task IDs, sharing no common factor, the pattern
        // repeats every 140 spans and each application gets active ones.
        e.App = e.Kind == kind::active ? std::string(apps[i % apps.size()]) : "";
        history.push_back(std::move(e));
        start = start + step;
    }
    return history;
}

}  // namespace lumbrel::bench
