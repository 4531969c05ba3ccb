#pragma once
// The `lumbrel` command-line companion: reads a history file exactly as the tracker does at
// start-up and prints checks, normalised history, reports and CSV. It never writes the file.

#include <string>
#include <vector>

#include "ledger/byte_sink.h"
#include "ledger/clock.h"
#include "ledger/file_ops.h"

namespace lumbrel {

// Exit codes: 0 done, 1 the history could not be loaded, 2 bad arguments.
int runCompanion(const std::vector<std::string>& args, byteSink& out, byteSink& err, clockSource& clock,
                 fileOps& files);

}  // namespace lumbrel
