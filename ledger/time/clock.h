#pragma once
// The clock. The tracker reads it once per tick and hands instants down; nothing below the
// window layer reads it behind the caller's back.

#include "ledger/time/instant.h"

namespace lumbrel {

class clockSource {
public:
    virtual ~clockSource() = default;
    virtual instant now() = 0;
};

// The machine's clock: local wall time plus a monotonic reading that counts through sleep
// (CLOCK_BOOTTIME on Linux, the interrupt time on Windows).
class systemClock final : public clockSource {
public:
    instant now() override;
};

}  // namespace lumbrel
