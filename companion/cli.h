#pragma once
// The `lumbrel` command-line companion: reads a history file exactly as the tracker does at
// start-up and prints checks, normalised history, reports and CSV, and writes what can be
// recovered from a damaged one to a new file. It writes the history it reads only when told to
// with normalize --out, and then only after the whole file has been read, or to correct it, after
// keeping a copy and never while a tracker works on it.

#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/byte_sink.h"
#include "ledger/time/clock.h"
#include "ledger/history/file_ops.h"
#include "ledger/history/tracker_presence.h"

namespace lumbrel {

// Exit codes: 0 done, 1 the history could not be read (a missing file included) or nothing was
// recovered, 2 bad arguments. `--help` and `--version` print to `out` and give 0.
// `trackerRunning` tells whether a tracker works on a history path now.
int runCompanion(const std::vector<std::string>& args, byteSink& out, byteSink& err, clockSource& clock,
                 fileOps& files, bool (*trackerRunning)(std::string_view historyPath) = trackerRunsOn);

}  // namespace lumbrel
