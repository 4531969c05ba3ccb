#pragma once
// A byte sink that keeps every write apart, and can be told to fail from its Nth write on.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/byte_sink.h"

namespace lumbrel::testing {

class recordingSink final : public byteSink {
public:
    // 0: never fails; n: the nth write and every one after fail.
    explicit recordingSink(std::size_t failFrom = 0) : failFrom_(failFrom) {}

    status write(std::string_view bytes) override {
        ++calls;
        if (failFrom_ != 0 && calls >= failFrom_) {
            return error{"No space left on device", 28};
        }
        writes.emplace_back(bytes);
        return {};
    }

    std::string text() const {
        std::string all;
        for (const std::string& w : writes) {
            all += w;
        }
        return all;
    }

    std::size_t calls = 0;
    std::vector<std::string> writes;  // the successful ones

private:
    std::size_t failFrom_;
};

}  // namespace lumbrel::testing
