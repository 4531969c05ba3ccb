#pragma once
// Moves the clock of a tracker built with the shifted clock (shifted_clock/): the test sets how
// far that tracker's clock runs ahead of the machine's, as if the machine had slept that long.

#include <windows.h>

#include <chrono>
#include <string>

#include "ledger/base/owned.h"
#include "tests/e2e/driver/owned.h"
#include "tests/e2e/driver/process.h"

namespace lumbrel::e2e {

class clockShift {
public:
    // A shift of zero, under a name of this driver's own.
    clockShift();
    bool ok() const { return static_cast<bool>(view_); }
    // The variable that hands the shift to a tracker started with it.
    environmentVariable variable() const;
    // The tracker's clock jumps on by `by`, wall time and monotonic reading alike.
    void advance(std::chrono::seconds by);

private:
    std::wstring name_;
    ownedHandle mapping_;
    owned<void*, releasedBy<&UnmapViewOfFile>> view_;
    std::chrono::seconds shift_{0};
};

}  // namespace lumbrel::e2e
