#pragma once
// `lumbrel repair DAMAGED OUT`: writes what can be recovered from a damaged history to a new
// file, and says what was recovered and what was lost. DAMAGED is only read.

#include <string>

#include "ledger/base/byte_sink.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

// Exit codes: 0 written; 1 nothing recoverable, unreadable input or a failed write; 2 OUT refused
// (the damaged file itself by any spelling, or an existing file without `overwrite`). The losses
// are told in dates first; days of another year than `currentYear` carry their year.
int repairHistory(const std::string& damaged, const std::string& out, bool overwrite, int currentYear,
                  byteSink& report, byteSink& err, fileOps& files);

}  // namespace lumbrel
