#pragma once
// The member names of the history file's objects, in the order they are written, and the one
// rule by which both readers match a key to them.

#include <array>
#include <span>
#include <string_view>

#include "ledger/text/unicode.h"

namespace lumbrel::historyFields {

// Corrections comes last and only when a history holds one: readers that know no such member
// pass over it, and a history never corrected is written as it always was.
inline constexpr std::array<std::string_view, 7> root = {"Version",      "Tasks",      "History",    "Current",
                                                         "SessionStart", "NextTaskID", "Corrections"};
inline constexpr std::array<std::string_view, 3> task = {"ID", "Name", "Weekly"};
inline constexpr std::array<std::string_view, 6> entry = {"Start", "End", "TaskID", "TaskName", "App", "Kind"};
inline constexpr std::array<std::string_view, 6> correction = {"From", "To", "As", "TaskID", "TaskName", "Made"};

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
