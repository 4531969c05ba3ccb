#pragma once
// Instants and spans written the way the history file writes them, so a test reads like its
// timeline. Parse inside the zone the test runs in: an offset that matches the local zone makes
// a local instant.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/ledger.h"

namespace lumbrel::testing {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

inline instant parsed(std::string_view text) {
    const auto t = parseRfc3339(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(instant::zero());
}

// A clock reading: the local wall time of `text` plus a monotonic reading.
inline instant clockReading(std::string_view text, std::int64_t mono = 1'000'000'000) {
    instant t = toLocal(parsed(text));
    t.hasMono = true;
    t.mono = mono;
    return t;
}

struct spanSpec {
    const char* start;
    const char* end;
    std::string_view kind = "Active";
    std::int64_t taskId = 0;
    std::string_view taskName = "";
    std::string_view app = "Editor";
};

inline entry span(const spanSpec& s) {
    entry e;
    e.Start = parsed(s.start);
    e.End = parsed(s.end);
    e.TaskID = s.taskId;
    e.TaskName = std::string(s.taskName);
    e.App = std::string(s.app);
    e.Kind = kindOf(s.kind);
    return e;
}

inline std::vector<entry> spans(std::initializer_list<spanSpec> shapes) {
    std::vector<entry> out;
    for (const spanSpec& s : shapes) {
        out.push_back(span(s));
    }
    return out;
}

}  // namespace lumbrel::testing
