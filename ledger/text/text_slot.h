#pragma once
// A slot for a text in a small cache of `1 << bits` slots, from its length and three of its
// bytes: the names a history repeats (tasks, applications, kinds) mostly differ in length or at
// an end ("Task 9", "Task 10", "Task 11"), and a lookup then compares one text at most.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumbrel {

template <int bits>
std::size_t textSlot(std::string_view text) {
    static_assert(bits > 0 && bits < 16);
    std::uint64_t h = text.size();
    if (!text.empty()) {
        h = (h << 24) ^ (std::uint64_t{static_cast<unsigned char>(text.front())} << 16) ^
            (std::uint64_t{static_cast<unsigned char>(text[text.size() / 2])} << 8) ^
            static_cast<unsigned char>(text.back());
    }
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace lumbrel
