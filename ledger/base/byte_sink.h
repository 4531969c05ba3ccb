#pragma once
#include <string_view>

#include "ledger/base/result.h"

namespace lumbrel {

// Somewhere bytes go: a file being written, standard output, a string in a test.
class byteSink {
public:
    virtual ~byteSink() = default;
    virtual status write(std::string_view bytes) = 0;  // all bytes or an error
};

}  // namespace lumbrel
