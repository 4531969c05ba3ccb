#include <time.h>

#include "ledger/time/clock.h"

namespace lumbrel {

instant systemClock::now() {
    timespec wall{};
    timespec boot{};
    clock_gettime(CLOCK_REALTIME, &wall);
    // CLOCK_BOOTTIME keeps counting while the machine sleeps; CLOCK_MONOTONIC would not.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    instant t = toLocal(instant::utc(wall.tv_sec, static_cast<std::int32_t>(wall.tv_nsec)));
    t.hasMono = true;
    t.mono = static_cast<std::int64_t>(boot.tv_sec) * 1'000'000'000 + boot.tv_nsec;
    return t;
}

std::optional<duration> systemClock::awake() {
    // On Linux CLOCK_MONOTONIC stops while the machine is suspended.
    timespec t{};
    if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace lumbrel
