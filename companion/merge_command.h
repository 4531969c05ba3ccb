#pragma once
// `lumbrel merge A B [C ...] --out OUT`: joins histories into a new file by the rules of
// ledger/history/merge.h and says what it did. The inputs are only read.

#include <string>
#include <vector>

#include "ledger/base/byte_sink.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

// Exit codes: 0 written; 1 an input could not be read or OUT could not be written; 2 OUT refused
// (it names an input, or it exists without `overwrite`).
int mergeCommand(const std::vector<std::string>& inputs, const std::string& out, bool overwrite, byteSink& report,
                 byteSink& err, fileOps& files);

}  // namespace lumbrel
