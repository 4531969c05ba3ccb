#pragma once
#include <cstddef>
#include <span>

#include "ledger/base/result.h"

namespace lumbrel {

// Where bytes come from one piece after another: a file being read, a text in a test.
class byteSource {
public:
    virtual ~byteSource() = default;
    // The next bytes into `room`: how many were put there (fewer than it holds is no end), 0 only at
    // the end.
    virtual result<std::size_t> read(std::span<char> room) = 0;
};

}  // namespace lumbrel
