#pragma once
// XXH3 (64 bits), the checksum of the history's parts, over bytes given piece by piece. A save
// sums every byte of the history it copies and a load every byte it reads, so the library's AVX2
// code is taken where the processor has it; the sums are the same either way.

#include <cstdint>
#include <memory>
#include <string_view>

#include "ledger/base/xxh3_kernels.h"

namespace lumbrel {

class xxh3Sum {
public:
    xxh3Sum();
    // Built on the given kernel, for the tests that hold one kernel against another.
    explicit xxh3Sum(const xxh3::kernels& kernel);
    ~xxh3Sum();
    xxh3Sum(xxh3Sum&&) noexcept;
    xxh3Sum& operator=(xxh3Sum&&) noexcept;

    void reset();
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    struct state;
    xxh3::kernels kernel_;
    std::unique_ptr<state> state_;
};

std::uint64_t xxh3Of(std::string_view bytes);

// The kernel in use: AVX2 where the processor has it, else SSE2.
const xxh3::kernels& chosenXxh3Kernel();
bool processorHasAvx2();

}  // namespace lumbrel
