#pragma once
// A reader made for the history file's own shape, used before the general JSON reader: it reads
// a sound file in one pass over the bytes at memory speed, and gives up on the first problem so
// that the general reader, which describes problems in its own words, reads the file instead.

#include <string_view>

#include "ledger/ledger.h"

namespace lumbrel {

// Reads `bytes` into `into` (set up as for decodeHistory) by the same rules as the general
// reader, with one addition: numbers beyond a double's range under unknown keys are accepted.
// False on the first problem; `into` is then partly filled and must be set up afresh.
bool readHistoryDirect(std::string_view bytes, ledger& into);

}  // namespace lumbrel
