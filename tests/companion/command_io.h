#pragma once
// What a companion command needs from outside in a test: its output kept as text, and a clock
// that always reads the same moment.

#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/time/clock.h"
#include "ledger/time/instant.h"

namespace lumbrel::testing {

class stringSink final : public byteSink {
public:
    status write(std::string_view bytes) override {
        text += bytes;
        return {};
    }
    std::string text;
};

class fixedClock final : public clockSource {
public:
    instant now() override { return toLocal(*parseRfc3339("2025-03-05T12:00:00Z")); }
};

}  // namespace lumbrel::testing
