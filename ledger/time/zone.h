#pragma once
// The machine's local time zone. One function per platform (zone_posix.cpp, zone_windows.cpp);
// all calendar arithmetic in instant.cpp is built on it.

#include <cstdint>

namespace lumbrel {

// Seconds east of UTC that the local zone is at the moment `unixSeconds`.
std::int32_t localOffsetAt(std::int64_t unixSeconds);

// Reads the machine's zone again: a laptop that travels, or a user who changes the zone or the
// daylight-saving setting, changes it while the tracker runs. Offsets asked for afterwards follow
// the new zone; instants made before keep the offset they carry.
void reloadLocalZone();

// Reads the machine's zone again when it may have changed since it was last read. Cheap while
// it has not (on Windows, the zone's settings in the registry are watched), so the tracker can
// ask at every event and follow a change at the next one.
void followLocalZone();

}  // namespace lumbrel
