#pragma once
// The member names of the history file's objects, in the order they are written, and the one
// rule by which both readers match a key to them.

#include <array>
#include <span>
#include <string_view>

#include "ledger/text/unicode.h"

namespace lumbrel::historyFields {

inline constexpr std::array<std::string_view, 6> root = {"Version", "Tasks", "History",
                                                         "Current", "SessionStart", "NextTaskID"};
inline constexpr std::array<std::string_view, 3> task = {"ID", "Name", "Weekly"};
inline constexpr std::array<std::string_view, 6> entry = {"Start", "End", "TaskID", "TaskName", "App", "Kind"};

// Exact spelling first, then without regard to letter case; -1 when no field matches.
inline int find(std::string_view key, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
            return static_cast<int>(i);
        }
    }
    const std::string folded = caseFold(key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (caseFold(names[i]) == folded) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace lumbrel::historyFields
