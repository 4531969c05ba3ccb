#include <windows.h>

#include "ledger/time/clock.h"
#include "ledger/time/file_time_windows.h"

namespace lumbrel {

instant systemClock::now() {
    FILETIME wall{};
    GetSystemTimePreciseAsFileTime(&wall);
    // GetTickCount64 keeps counting while the machine sleeps. QueryInterruptTime would too, at a
    // finer grain, but Wine 8 does not export it and the tracker must run there.
    const ULONGLONG millis = GetTickCount64();
    const std::int64_t ticks = ticksOf(wall);
    instant t = toLocal(instant::utc(ticks / fileTimeTicksPerSecond + fileTimeEpochUnixSeconds,
                                     static_cast<std::int32_t>(ticks % fileTimeTicksPerSecond * 100)));
    t.hasMono = true;
    t.mono = static_cast<std::int64_t>(millis) * 1'000'000;
    return t;
}

}  // namespace lumbrel
