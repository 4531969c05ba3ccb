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

std::optional<duration> systemClock::awake() {
    // The unbiased interrupt time leaves out the time spent asleep or hibernating. Of the calls
    // that give it, this one is in kernel32 since Windows 7 and in Wine; the precise one
    // (QueryUnbiasedInterruptTimePrecise) needs Windows 10 and Wine 8 lacks it, and the grain of
    // a clock tick (about 16 ms) is plenty for work that matters when it takes seconds.
    ULONGLONG units = 0;  // of 100 ns
    if (!QueryUnbiasedInterruptTime(&units)) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(units) * 100);
}

}  // namespace lumbrel
