#pragma once
// FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC; SYSTEMTIME reaches years 1601 to 30827.

#include <windows.h>

#include <cstdint>
#include <limits>

namespace lumbrel {

inline constexpr std::int64_t fileTimeTicksPerSecond = 10'000'000;
// Unix seconds of 1601-01-01T00:00:00Z.
inline constexpr std::int64_t fileTimeEpochUnixSeconds = -11'644'473'600;
// FileTimeToSystemTime refuses tick counts with the top bit set.
inline constexpr std::int64_t fileTimeLastUnixSeconds =
    std::numeric_limits<std::int64_t>::max() / fileTimeTicksPerSecond + fileTimeEpochUnixSeconds;

inline std::int64_t ticksOf(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

inline FILETIME fileTimeOf(std::int64_t ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(bits & 0xFFFF'FFFFu), static_cast<DWORD>(bits >> 32)};
}

}  // namespace lumbrel
