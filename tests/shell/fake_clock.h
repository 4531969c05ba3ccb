#pragma once
// A clock that says what the test sets. Its instants carry a monotonic reading, as the machine's
// clock gives them, so differences go by that reading.

#include <string_view>

#include "ledger/time/clock.h"
#include "tests/ledger/timeline.h"

namespace lumbrel::testing {

class fakeClock final : public clockSource {
public:
    instant current = timeline::at("09:00:00");

    instant now() override { return current; }
    // A time of day on the timeline's test day.
    void set(std::string_view clock) { current = timeline::at(clock); }
    void advance(duration d) { current = current + d; }
};

}  // namespace lumbrel::testing
