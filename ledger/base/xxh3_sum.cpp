/*
 * Computes XXH3 sums through a table of kernel functions picked for the processor, either piece by
 * piece in an xxh3Sum or in one call with xxh3Of. The kernel works on raw storage that the object
 * owns on the heap.
 */
#include "ledger/base/xxh3_sum.h"

namespace lumbrel {

struct xxh3Sum::state {
    alignas(xxh3::stateAlignment) unsigned char bytes[xxh3::stateBytes];
};

bool processorHasAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();  // asked from a static's initialisation, perhaps before libgcc's own
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const xxh3::kernels& chosenXxh3Kernel() {
    // The processor is asked once, at the first call; later calls reuse the answer.
    static const xxh3::kernels chosen = processorHasAvx2() ? xxh3::avx2Kernels() : xxh3::sse2Kernels();
    return chosen;
}

xxh3Sum::xxh3Sum() : xxh3Sum(chosenXxh3Kernel()) {}

xxh3Sum::xxh3Sum(const xxh3::kernels& kernel) : kernel_(kernel), state_(std::make_unique<state>()) {
    reset();
}

// Defined here because deleting the state needs its complete type. A moved-from sum has no state
// and must be assigned to before use.
xxh3Sum::~xxh3Sum() = default;
xxh3Sum::xxh3Sum(xxh3Sum&&) noexcept = default;
xxh3Sum& xxh3Sum::operator=(xxh3Sum&&) noexcept = default;

void xxh3Sum::reset() {
    kernel_.reset(state_->bytes);
}

void xxh3Sum::add(std::string_view bytes) {
    kernel_.add(state_->bytes, bytes.data(), bytes.size());
}

std::uint64_t xxh3Sum::value() const {
    return kernel_.value(state_->bytes);
}

std::uint64_t xxh3Of(std::string_view bytes) {
    return chosenXxh3Kernel().whole(bytes.data(), bytes.size());
}

}  // namespace lumbrel
