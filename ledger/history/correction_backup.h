#pragma once
// The history as it stood before a correction, kept in the Backups folder beside it (see
// backups.h) under the moment of the correction, so that a correction can be taken back by hand.

#include <string>
#include <string_view>

#include "ledger/base/result.h"
#include "ledger/history/file_ops.h"
#include "ledger/time/instant.h"

namespace lumbrel {

// "history 2025-03-05 101500.json": the local date and time of `at` to the second. Daily backups
// are named by the date alone, so thinning never takes these for one of its own.
std::string correctionBackupName(const instant& at);

// Writes `bytes` to a new file `name` in the Backups folder of `historyPath` (made when missing),
// whole under that name or not there at all, and on the disk with its name before this returns,
// so that a history changed afterwards never outlives its backup. An existing file is never
// written over: a name taken already becomes "history 2025-03-05 101500 (2).json", and so on.
// Gives the path written; on an error nothing is left behind.
result<std::string> keepCorrectionBackup(const std::string& historyPath, const std::string& name,
                                         std::string_view bytes, fileOps& files);

}  // namespace lumbrel
