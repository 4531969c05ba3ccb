#pragma once
// The body of one XXH3 kernel, for the file that includes it after choosing XXH_VECTOR. Nothing
// but the library's C code may be compiled here: a C++ template instantiated in the AVX2 file
// could be the copy the linker keeps for the whole program.

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "ledger/base/xxh3_kernels.h"

namespace lumbrel::xxh3 {
namespace {

static_assert(sizeof(XXH3_state_t) <= stateBytes && alignof(XXH3_state_t) <= stateAlignment);

void reset(void* state) {
    auto* s = static_cast<XXH3_state_t*>(state);
    XXH3_INITSTATE(s);
    XXH3_64bits_reset(s);
}

void add(void* state, const void* bytes, std::size_t size) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

std::uint64_t value(const void* state) {
    return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state));
}

std::uint64_t whole(const void* bytes, std::size_t size) {
    return XXH3_64bits(bytes, size);
}

constexpr kernels compiled{.reset = reset, .add = add, .value = value, .whole = whole};

}  // namespace
}  // namespace lumbrel::xxh3
