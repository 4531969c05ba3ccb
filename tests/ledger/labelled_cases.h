#pragma once
// Tables of labelled cases for functions of one argument: each row names what it shows, and a
// failure names its row.

#include <gtest/gtest.h>

#include <cstddef>

namespace lumbrel {

template <class Input, class Expected>
struct labelledCase {
    const char* label;
    Input input;
    Expected expected;
};

template <class Input, class Expected, std::size_t N, class Function>
void expectEach(const labelledCase<Input, Expected> (&cases)[N], Function function) {
    for (const labelledCase<Input, Expected>& c : cases) {
        EXPECT_EQ(function(c.input), c.expected) << c.label;
    }
}

}  // namespace lumbrel
