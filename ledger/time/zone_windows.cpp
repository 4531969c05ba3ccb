#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "ledger/base/registry_watch_windows.h"
#include "ledger/time/file_time_windows.h"
#include "ledger/time/zone.h"
#include "ledger/time/zone_rules_windows.h"
#include "ledger/time/zone_years.h"

namespace lumbrel {

namespace {

struct machineZone {
    DYNAMIC_TIME_ZONE_INFORMATION info{};
    bool known = false;
    std::int32_t standardOffset = 0;  // seconds east of UTC outside daylight-saving time
};

machineZone readMachineZone() {
    machineZone z;
    z.known = GetDynamicTimeZoneInformation(&z.info) != TIME_ZONE_ID_INVALID;
    if (z.known) {
        z.standardOffset = static_cast<std::int32_t>(-(z.info.Bias + z.info.StandardBias) * 60);
    }
    return z;
}

template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Field by field: the record's padding is whatever the call left there.
bool sameZone(const machineZone& a, const machineZone& b) {
    const DYNAMIC_TIME_ZONE_INFORMATION& x = a.info;
    const DYNAMIC_TIME_ZONE_INFORMATION& y = b.info;
    return a.known == b.known && x.Bias == y.Bias && x.StandardBias == y.StandardBias && x.DaylightBias == y.DaylightBias &&
           sameBytes(x.StandardDate, y.StandardDate) && sameBytes(x.DaylightDate, y.DaylightDate) &&
           sameBytes(x.StandardName, y.StandardName) && sameBytes(x.DaylightName, y.DaylightName) &&
           sameBytes(x.TimeZoneKeyName, y.TimeZoneKeyName) && x.DynamicDaylightTimeDisabled == y.DynamicDaylightTimeDisabled;
}

// The zone as last read and its rules by year. GetTimeZoneInformationForYear reads the registry
// (hundreds of microseconds under Wine) and loading a history file asks for every instant in it,
// so each year is fetched once for as long as the zone stays the same. This pair is what
// SystemTimeToTzSpecificLocalTimeEx does inside, which Wine 8 does not implement.
struct zoneState {
    std::mutex guard;
    bool read = false;
    machineZone zone;
    std::map<USHORT, TIME_ZONE_INFORMATION> years;
    // Watched from before the first read, so no change slips in between.
    registryWatch settings{HKEY_LOCAL_MACHINE, zoneSettingsKey};
};

zoneState& state() {
    static zoneState s;
    return s;
}

const machineZone& currentZone(zoneState& s) {
    if (!s.read) {
        s.zone = readMachineZone();
        s.read = true;
    }
    return s.zone;
}

bool rulesForYear(zoneState& s, USHORT year, TIME_ZONE_INFORMATION& rules) {
    if (const auto found = s.years.find(year); found != s.years.end()) {
        rules = found->second;
        return true;
    }
    if (!zoneRulesForYear(s.zone.info, year, rules)) {
        return false;
    }
    s.years.emplace(year, rules);
    return true;
}

}  // namespace

bool zoneRulesForYear(const DYNAMIC_TIME_ZONE_INFORMATION& zone, USHORT year, TIME_ZONE_INFORMATION& rules) {
    if (zone.DynamicDaylightTimeDisabled) {
        rules = TIME_ZONE_INFORMATION{};
        rules.Bias = zone.Bias;
        std::memcpy(rules.StandardName, zone.StandardName, sizeof rules.StandardName);
        rules.StandardDate = zone.StandardDate;
        rules.StandardBias = zone.StandardBias;
        std::memcpy(rules.DaylightName, zone.DaylightName, sizeof rules.DaylightName);
        rules.DaylightDate = zone.DaylightDate;
        rules.DaylightBias = zone.DaylightBias;
        return true;
    }
    DYNAMIC_TIME_ZONE_INFORMATION dynamic = zone;
    return GetTimeZoneInformationForYear(year, &dynamic, &rules) != 0;
}

std::int32_t localOffsetAt(std::int64_t unixSeconds) {
    zoneState& s = state();
    const std::lock_guard lock(s.guard);
    const machineZone& zone = currentZone(s);
    if (!zone.known) {
        return 0;
    }
    if (unixSeconds < fileTimeEpochUnixSeconds || unixSeconds > fileTimeLastUnixSeconds) {
        return zone.standardOffset;
    }
    const FILETIME utcTime = fileTimeOf((unixSeconds - fileTimeEpochUnixSeconds) * fileTimeTicksPerSecond);
    SYSTEMTIME utc{};
    if (!FileTimeToSystemTime(&utcTime, &utc)) {
        return zone.standardOffset;
    }
    // The rules are those of the local year, which around New Year is not the UTC year.
    const auto offsetUnder = [&](std::int64_t year) -> std::optional<std::int32_t> {
        SYSTEMTIME local{};
        FILETIME localTime{};
        TIME_ZONE_INFORMATION rules{};
        if (year < 1601 || year > 30827 || !rulesForYear(s, static_cast<USHORT>(year), rules) ||
            !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local) || !SystemTimeToFileTime(&local, &localTime)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>((ticksOf(localTime) - ticksOf(utcTime)) / fileTimeTicksPerSecond);
    };
    return offsetByLocalYear(unixSeconds, offsetUnder).value_or(zone.standardOffset);
}

namespace {

void readZoneAgain(zoneState& s) {
    machineZone fresh = readMachineZone();
    if (s.read && sameZone(fresh, s.zone)) {
        return;
    }
    s.zone = fresh;
    s.read = true;
    s.years.clear();
}

}  // namespace

void reloadLocalZone() {
    zoneState& s = state();
    const std::lock_guard lock(s.guard);
    readZoneAgain(s);
}

void followLocalZone() {
    zoneState& s = state();
    const std::lock_guard lock(s.guard);
    if (s.settings.changed()) {
        readZoneAgain(s);
    }
}

}  // namespace lumbrel
