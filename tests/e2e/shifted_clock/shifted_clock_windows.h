#pragma once
// The clock of a tracker built for the end-to-end tests only: the machine's clock, wall time and
// monotonic reading alike, moved on by the seconds the test has set, as a machine that slept that
// long would see it. Minutes away take no minutes of the test's time.

#include <windows.h>

#include <cstdint>

#include "ledger/base/owned.h"
#include "ledger/base/win32_handle_windows.h"
#include "ledger/time/clock.h"

namespace lumbrel::e2e {

class shiftedClock final : public clockSource {
public:
    // Reads the seconds from the file mapping named in the environment (clock_shift_name.h);
    // without one, it is the machine's clock.
    shiftedClock();
    instant now() override;
    // The machine's awake time, which the shift leaves out as a sleep would.
    std::optional<duration> awake() override { return machine_.awake(); }

private:
    systemClock machine_;
    kernelHandle mapping_;
    owned<const void*, releasedBy<&UnmapViewOfFile>> view_;
};

}  // namespace lumbrel::e2e
