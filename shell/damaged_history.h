#pragma once
// A history file that cannot be read at start-up: told in plain words, with a way forward from
// what can be rescued of it and from the newest backup.

#include <string_view>

#include "ledger/history/file_ops.h"
#include "ledger/time/instant.h"
#include "shell/desktop.h"
#include "shell/tracking_state.h"

namespace lumbrel {

enum class damagedStart {
    notDamaged,  // the file could not be read for another reason, or is of a version not known here
    declined,    // the user chose to close, or the file could not be moved aside; it is untouched
    started,     // the ledger holds what was rescued, saved where the history was
};

// After `tracking` failed to load its history: when the file is there but damaged, says what is
// lost and where, and asks whether to start from what can be rescued. Yes moves the damaged file
// aside as "history (damaged YYYY-MM-DD HHMMSS).json" (renamed, never rewritten), keeps every
// record recovered from it and takes from the newest backup that loads only the time that the
// lost records held, with the recovered corrections applied; saves, and says what was recovered.
damagedStart offerRescue(desktop& os, fileOps& files, trackingState& tracking, const instant& now);

// "history (damaged 2025-03-05 101500).json" for the local time of `at`, with " (2)", " (3)" ...
// before the extension for `attempt` 1, 2 ...
std::string damagedFileName(const instant& at, int attempt);

}  // namespace lumbrel
