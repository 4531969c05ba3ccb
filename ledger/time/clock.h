#pragma once
// The clock. The tracker reads it once per tick and hands instants down; nothing below the
// window layer reads it behind the caller's back.

#include <optional>

#include "ledger/time/instant.h"

namespace lumbrel {

class clockSource {
public:
    virtual ~clockSource() = default;
    virtual instant now() = 0;
    // The time the machine has been awake, on a counter that stops while it sleeps or hibernates:
    // what the tracker's own blocking work took, less any sleep in the middle of it. None where
    // the clock has no such counter; the work is then measured by the readings of `now`.
    virtual std::optional<duration> awake() { return std::nullopt; }
};

// The machine's clock: local wall time plus a monotonic reading that counts through sleep
// (CLOCK_BOOTTIME on Linux, the tick count on Windows), and the awake time (CLOCK_MONOTONIC on
// Linux, the unbiased interrupt time on Windows).
class systemClock final : public clockSource {
public:
    instant now() override;
    std::optional<duration> awake() override;
};

}  // namespace lumbrel
