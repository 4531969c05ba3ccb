#pragma once
// Copies of a history kept in the "Backups" folder beside it, before a change that the user may
// want to take back by hand.

#include <string>
#include <string_view>

#include "ledger/base/result.h"
#include "ledger/history/file_ops.h"
#include "ledger/time/instant.h"

namespace lumbrel {

// The "Backups" folder beside the history at `historyPath`, joined with that path's own separator.
std::string backupsFolder(const std::string& historyPath);

// "history 2025-03-05 101500.json": the local date and time of `at` to the second.
std::string backupNameAt(const instant& at);

// Writes `bytes` to a new file `name` in the Backups folder beside `historyPath` (made when
// missing), flushed to the disk. An existing file is never written over: a name taken already
// becomes "history 2025-03-05 101500 (2).json", and so on. Gives the path written; on an error
// nothing is left behind.
result<std::string> keepBackup(const std::string& historyPath, const std::string& name, std::string_view bytes,
                               fileOps& files);

}  // namespace lumbrel
