#pragma once
// `lumbrel correct`: changes what a range of tracked time counts as, in the history file itself,
// after keeping the file as it stood in the Backups folder beside it.

#include <optional>
#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/history/file_ops.h"
#include "ledger/time/clock.h"
#include "ledger/time/instant.h"
#include "ledger/time/local_moment.h"

namespace lumbrel {

struct correctOptions {
    std::string history;
    std::string from;  // local time as readLocalMoment reads it; a date alone is its first moment
    std::string to;    // the same; a date alone is its end
    std::string as;    // task:NAME, general, paused, idle, away or remove
};

// Exit codes: 0 done (also when nothing lay in the range: the file is then untouched), 1 refused
// or failed with the history file as it was, 2 bad arguments.
int correctHistory(const correctOptions& o, byteSink& out, byteSink& err, clockSource& clock, fileOps& files,
                   bool (*trackerRunning)(std::string_view historyPath));

}  // namespace lumbrel
