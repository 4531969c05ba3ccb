#pragma once
// The copies of the history that runs left beside it ("history (conflicted copy ...).json") when
// the history file changed behind their backs: offered once per start to be merged back.

#include <string>
#include <string_view>

#include "ledger/history/file_ops.h"
#include "ledger/time/instant.h"
#include "shell/desktop.h"
#include "shell/tracking_state.h"

namespace lumbrel {

// Whether `fileName` is the name of such a copy.
bool isConflictedCopyName(std::string_view fileName);

// After a successful load: finds the copies beside the history and, when one can be read, asks
// whether to merge them now (naming every copy, and those that cannot be read). Yes adds to the
// ledger the time that only the readable copies hold (the history's spans stand as they are; the
// corrections of all apply), saves, and moves each merged copy into the Backups folder so it is
// not offered again; No leaves everything as it is.
void offerConflictedCopies(desktop& os, fileOps& files, trackingState& tracking, const instant& now);

}  // namespace lumbrel
