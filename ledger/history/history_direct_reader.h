#pragma once
// A reader made for the history file's own shape, used before the general JSON reader: it reads
// a sound file in one pass over the bytes at memory speed, and gives up on the first problem so
// that the general reader, which describes problems in its own words, reads the file instead.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ledger/base/byte_source.h"
#include "ledger/history/file_ops.h"
#include "ledger/ledger.h"

namespace lumbrel {

// Reads `bytes` into `into` (set up as for decodeHistory) by the same rules as the general
// reader, with one addition: numbers beyond a double's range under unknown keys are accepted.
// False on the first problem; `into` is then partly filled and must be set up afresh.
bool readHistoryDirect(std::string_view bytes, ledger& into);
// The same for a file of `size` bytes that `source` gives, read `blockSize` bytes at a time: only
// one block is held at once (and a string that crosses its end), never the whole file. False
// also when the source fails or gives other than `size` bytes.
bool readHistoryDirect(byteSource& source, std::uint64_t size, ledger& into, std::size_t blockSize = partBlockSize);

}  // namespace lumbrel
