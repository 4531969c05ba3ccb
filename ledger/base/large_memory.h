#pragma once
// Advice for large buffers about to be filled, such as a history's bytes and its spans. Filling
// fresh memory costs a page fault per 4 KiB page, more than the work done on the bytes; where the
// system offers huge pages on request, asking for them takes one fault per 2 MiB instead.

#include <cstddef>

namespace lumbrel {

// Huge pages are asked for over this much of a buffer at most, which covers a decade's spans
// (about 150 MB reserved). The limit stays because the more 2 MiB pages a buffer asks for, the
// likelier a machine long in use has to compact memory to find them, which costs more than the
// faults it saves. (On a freshly started virtual machine the host backs each page of the guest's
// memory on first touch, whatever the page size, so a slow first fill there is not the advice.)
inline constexpr std::size_t largeBufferAdviceLimit = std::size_t{256} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + min(size, the limit)). Advice only: where
// the system has none or refuses, the memory works as before.
void adviseLargeBuffer(void* data, std::size_t size);

}  // namespace lumbrel
