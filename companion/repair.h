#pragma once
// `lumbrel repair DAMAGED OUT`: writes what can be recovered from a damaged history to a new
// file, and says what was recovered and what was lost. DAMAGED is only read.

#include <string>

#include "ledger/base/byte_sink.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

// Exit codes: 0 written; 1 nothing recoverable, unreadable input or a failed write; 2 OUT refused
// (the damaged file itself, or an existing file without `overwrite`).
int repairHistory(const std::string& damaged, const std::string& out, bool overwrite, byteSink& report,
                  byteSink& err, fileOps& files);

}  // namespace lumbrel
