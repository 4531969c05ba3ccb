#pragma once
// The rules of one year of a Windows zone as GetDynamicTimeZoneInformation describes it.

#include <windows.h>

namespace lumbrel {

// Where Windows keeps the machine's zone (under HKEY_LOCAL_MACHINE): Settings, "Set time zone
// automatically" and the daylight-saving switch all write it.
inline constexpr const wchar_t* zoneSettingsKey = L"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";

// With "Adjust for daylight saving time automatically" off, Windows sets DynamicDaylightTimeDisabled
// and gives the zone without transitions (StandardDate.wMonth 0): the zone's fixed rules hold then,
// not the year's rules from the zone's registry entry, which would still change to summer time.
// False when the year's rules cannot be read.
bool zoneRulesForYear(const DYNAMIC_TIME_ZONE_INFORMATION& zone, USHORT year, TIME_ZONE_INFORMATION& rules);

}  // namespace lumbrel
