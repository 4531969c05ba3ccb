#pragma once
// Advice for large buffers about to be filled, such as a history's bytes and its spans. Filling
// fresh memory costs a page fault per 4 KiB page, more than the work done on the bytes; where the
// system offers huge pages on request, asking for them takes one fault per 2 MiB instead.

#include <cstddef>

namespace lumbrel {

// Huge pages are asked for over this much of a buffer at most. Beyond a heavy year's history the
// kernel has to compact memory to find free 2 MiB pages, and on a machine in use that stalls far
// longer than the faults it saves: a decade's load took five times its share with advice over
// the whole buffer.
inline constexpr std::size_t largeBufferAdviceLimit = std::size_t{64} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + min(size, the limit)). Advice only: where
// the system has none or refuses, the memory works as before.
void adviseLargeBuffer(void* data, std::size_t size);

}  // namespace lumbrel
