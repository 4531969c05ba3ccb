#pragma once
// The xxHash library's XXH3 (64 bits), compiled once per vector unit (xxh3_kernels_sse2.cpp,
// xxh3_kernels_avx2.cpp); xxh3_sum.cpp takes the widest one the processor has. Each kernel
// keeps its state in storage the caller gives: `stateBytes`, aligned to `stateAlignment`.

#include <cstddef>
#include <cstdint>

namespace lumbrel::xxh3 {

inline constexpr std::size_t stateBytes = 640;
inline constexpr std::size_t stateAlignment = 64;

struct kernels {
    void (*reset)(void* state);
    void (*add)(void* state, const void* bytes, std::size_t size);
    std::uint64_t (*value)(const void* state);
    std::uint64_t (*whole)(const void* bytes, std::size_t size);
};

kernels sse2Kernels();
// Only for a processor with AVX2, and an operating system that saves its registers.
kernels avx2Kernels();

}  // namespace lumbrel::xxh3
