#pragma once
// Keeps yesterday's history: before the first save of a local day, the history file as it stood
// goes to Backups\history YYYY-MM-DD.json (see backups.h), then the folder is thinned.

#include <string>
#include <vector>

#include "ledger/base/result.h"
#include "ledger/history/backups.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

struct dailyBackup {
    bool made = false;                 // today's backup was made now (not: there was one, or no history)
    bool linked = false;               // as a hard link to the history file rather than a copy
    std::vector<std::string> removed;  // backups thinned away, by file name
};

// The history at `historyPath` as it is now, kept as the backup of `today` unless that backup
// exists or there is no history file yet; then every backup that thinning drops is removed.
// A hard link where the volume has them (the history file is only ever replaced whole, so the
// link keeps the old bytes), else a copy that is never half written (fileOps::linkOrCopy).
// Nothing but files of the backups' name form is ever removed. The error says what could not be
// made; thinning's own failures are ignored.
result<dailyBackup> keepDailyBackup(const std::string& historyPath, calendarDate today,
                                    fileOps& files = systemFiles());

// Moves `path` into the Backups folder of `historyPath` under its own name (or with " (2)", " (3)",
// ... before its extension when that name is taken), never over another file. Gives the new path.
result<std::string> moveIntoBackups(const std::string& path, const std::string& historyPath,
                                    fileOps& files = systemFiles());

}  // namespace lumbrel
