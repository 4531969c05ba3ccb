#pragma once
// A correction as the history keeps it: the range it changed, what that time counts as since, and
// when it was made. Kept beside the spans so that a merge with an earlier copy of the history (a
// backup, a conflicted copy) changes the copy's time the same way instead of bringing it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/time/instant.h"

namespace lumbrel {

// What the pieces inside a corrected range become.
enum class correctAs {
    task,     // Active for a task, keeping the application where the piece was Active
    general,  // Active for general tracking, likewise
    paused,   // these three keep the task and drop the application
    idle,
    away,
    remove,   // the piece is dropped: the time is no longer tracked
};

// The text a record names `as` with: "Task", "General", "Paused", "Idle", "Away", "Remove".
std::string_view correctAsText(correctAs as);
// The inverse; none for a text this release does not know (a later release's kind of correction).
std::optional<correctAs> correctAsOf(std::string_view text);

struct correctionRecord {
    instant From;
    instant To;            // where the change stopped: never after Made, nor into the span then open
    std::string As;        // correctAsText, or a later release's text, kept as read
    std::int64_t TaskID = 0;
    std::string TaskName;  // of the task the time was given to
    instant Made;
};

}  // namespace lumbrel
