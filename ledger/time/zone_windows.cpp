#include <windows.h>

#include <map>
#include <mutex>

#include "ledger/time/file_time_windows.h"
#include "ledger/time/zone.h"

namespace lumbrel {

namespace {

// The zone is read once: a change of the machine's zone takes effect at the next start.
struct machineZone {
    DYNAMIC_TIME_ZONE_INFORMATION info{};
    bool known = false;
    std::int32_t standardOffset = 0;  // seconds east of UTC outside daylight-saving time
};

const machineZone& zoneOfMachine() {
    static const machineZone zone = [] {
        machineZone z;
        z.known = GetDynamicTimeZoneInformation(&z.info) != TIME_ZONE_ID_INVALID;
        if (z.known) {
            z.standardOffset = static_cast<std::int32_t>(-(z.info.Bias + z.info.StandardBias) * 60);
        }
        return z;
    }();
    return zone;
}

// The zone's rules for one year. GetTimeZoneInformationForYear reads the registry (hundreds of
// microseconds under Wine) and loading a history file asks for every instant in it, so each
// year is fetched once. This pair is what SystemTimeToTzSpecificLocalTimeEx does inside, which
// Wine 8 does not implement.
bool rulesForYear(USHORT year, TIME_ZONE_INFORMATION& rules) {
    static std::mutex guard;
    static std::map<USHORT, TIME_ZONE_INFORMATION> cache;
    const std::lock_guard lock(guard);
    if (const auto found = cache.find(year); found != cache.end()) {
        rules = found->second;
        return true;
    }
    DYNAMIC_TIME_ZONE_INFORMATION dynamic = zoneOfMachine().info;
    if (!GetTimeZoneInformationForYear(year, &dynamic, &rules)) {
        return false;
    }
    cache.emplace(year, rules);
    return true;
}

}  // namespace

std::int32_t localOffsetAt(std::int64_t unixSeconds) {
    const machineZone& zone = zoneOfMachine();
    if (!zone.known) {
        return 0;
    }
    if (unixSeconds < fileTimeEpochUnixSeconds || unixSeconds > fileTimeLastUnixSeconds) {
        return zone.standardOffset;
    }
    const FILETIME utcTime = fileTimeOf((unixSeconds - fileTimeEpochUnixSeconds) * fileTimeTicksPerSecond);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FILETIME localTime{};
    TIME_ZONE_INFORMATION rules{};
    if (!FileTimeToSystemTime(&utcTime, &utc) || !rulesForYear(utc.wYear, rules) ||
        !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local) || !SystemTimeToFileTime(&local, &localTime)) {
        return zone.standardOffset;
    }
    return static_cast<std::int32_t>((ticksOf(localTime) - ticksOf(utcTime)) / fileTimeTicksPerSecond);
}

}  // namespace lumbrel
