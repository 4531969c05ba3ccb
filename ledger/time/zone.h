#pragma once
// The machine's local time zone. One function per platform (zone_posix.cpp, zone_windows.cpp);
// all calendar arithmetic in instant.cpp is built on it.

#include <cstdint>

namespace lumbrel {

// Seconds east of UTC that the local zone is at the moment `unixSeconds`.
std::int32_t localOffsetAt(std::int64_t unixSeconds);

}  // namespace lumbrel
