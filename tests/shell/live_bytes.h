#pragma once
// The bytes that the program holds on the heap right now, where the allocator can tell: under
// AddressSanitizer its own count. Elsewhere none, and checks of memory use are skipped.

#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define LUMBREL_HEAP_COUNTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBREL_HEAP_COUNTED 1
#endif
#endif

#ifdef LUMBREL_HEAP_COUNTED
// AddressSanitizer's allocator interface; declared here because GCC does not install its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace lumbrel::testing {

inline std::optional<std::size_t> liveHeapBytes() {
#ifdef LUMBREL_HEAP_COUNTED
    return __sanitizer_get_current_allocated_bytes();
#else
    return std::nullopt;
#endif
}

}  // namespace lumbrel::testing
