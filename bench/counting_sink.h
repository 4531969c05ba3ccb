#pragma once
// A sink that keeps only the number of bytes written: the benchmarks time producing the text,
// not storing it.

#include <cstddef>
#include <string_view>

#include "ledger/base/byte_sink.h"

namespace lumbrel::bench {

class countingSink final : public byteSink {
public:
    status write(std::string_view bytes) override {
        written += bytes.size();
        return {};
    }
    std::size_t written = 0;
};

}  // namespace lumbrel::bench
