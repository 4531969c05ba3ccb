#pragma once
// A clock that says what the test sets. Its instants carry a monotonic reading, as the machine's
// clock gives them, so differences go by that reading. Beside it runs the awake time, which a
// sleep of the machine leaves out: `advance` moves both, `sleep` only the first.

#include <string_view>

#include "ledger/time/clock.h"
#include "tests/ledger/timeline.h"

namespace lumbrel::testing {

class fakeClock final : public clockSource {
public:
    instant current = timeline::at("09:00:00");
    duration awakeTime{0};

    instant now() override { return current; }
    std::optional<duration> awake() override { return awakeTime; }
    // A time of day on the timeline's test day; the machine was awake meanwhile.
    void set(std::string_view clock) {
        const instant to = timeline::at(clock);
        if (current < to) {
            awakeTime += to - current;
        }
        current = to;
    }
    void advance(duration d) {
        current = current + d;
        awakeTime += d;
    }
    // The machine sleeps for `d`: the wall clock and the monotonic reading move on, the awake
    // time does not.
    void sleep(duration d) { current = current + d; }
};

}  // namespace lumbrel::testing
