/*
 * Advises the kernel to back the whole 2 MiB pages of a large buffer with huge pages.
 */
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "ledger/base/large_memory.h"

namespace lumbrel {

void adviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up and end rounds down: 4 MiB starting at address 3 MiB leaves only the page
    // from 4 to 6 MiB.
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + std::min(size, largeBufferAdviceLimit)) & ~(hugePage - 1);
    if (last > first) {
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace lumbrel
