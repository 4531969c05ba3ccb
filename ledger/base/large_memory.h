#pragma once
// Advice for large buffers about to be filled, such as a history's bytes and its spans. Filling
// fresh memory costs a page fault per 4 KiB page, more than the work done on the bytes; where the
// system offers huge pages on request, asking for them takes one fault per 2 MiB instead.

#include <cstddef>

namespace lumbrel {

// Huge pages are asked for over this much of a buffer at most, which covers a decade's spans
// (about 150 MB reserved): with memory the system has in hand, they made a decade's load 4 %
// faster than 4 KiB pages past 64 MiB (medians of five, 398-400 against 411-416 ms). A freshly
// started virtual machine is no guide: there the host backs each page of the guest's memory on
// first touch, at about 2.7 s a gigabyte whatever the page size, which can pass for a stall of
// the huge pages. A limit stays: the more 2 MiB pages a buffer asks for, the likelier a machine
// long in use has to compact memory to find them, which costs more than the faults it saves.
inline constexpr std::size_t largeBufferAdviceLimit = std::size_t{256} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + min(size, the limit)). Advice only: where
// the system has none or refuses, the memory works as before.
void adviseLargeBuffer(void* data, std::size_t size);

}  // namespace lumbrel
