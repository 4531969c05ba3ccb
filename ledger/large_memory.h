#pragma once
// Advice for large buffers about to be filled, such as a history's bytes and its spans. Filling
// fresh memory costs a page fault per 4 KiB page, more than the work done on the bytes; where the
// system offers huge pages on request, asking for them takes one fault per 2 MiB instead.

#include <cstddef>

namespace lumbrel {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + size). Advice only: where
// the system has none or refuses, the memory works as before.
void adviseLargeBuffer(void* data, std::size_t size);

}  // namespace lumbrel
