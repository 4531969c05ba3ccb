#pragma once
// Dates as the reports print them, with English three-letter month and weekday names. Each
// prints the instant in the zone it carries; callers convert to the local zone first.

#include <cstdint>
#include <string>

#include "ledger/time/instant.h"

namespace lumbrel {

// "Mar 5, 2025"
std::string longDate(const instant& t);
// "Tue Mar 05"
std::string weekdayDate(const instant& t);
// "Mar 05 14:07:09"
std::string monthDayTime(const instant& t);
// "Mar 5", as a sentence names a day: no leading zero; month 1-12
std::string monthAndDay(std::int64_t month, std::int64_t day);
// "Mar 5 14:07", as a sentence names a moment
std::string dayAndMinute(const instant& t);

// Dates and times as file names carry them: sortable, and without a colon, which Windows refuses
// in a name.
// "2025-03-05"
std::string isoDateText(const civil& c);
// "2025-03-05 140709"
std::string fileStampText(const civil& c);

}  // namespace lumbrel
