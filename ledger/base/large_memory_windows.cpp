#include "ledger/base/large_memory.h"

namespace lumbrel {

// Large pages on Windows need a privilege that users do not hold and memory locked for good:
// not worth it for a buffer filled once.
void adviseLargeBuffer(void*, std::size_t) {}

}  // namespace lumbrel
