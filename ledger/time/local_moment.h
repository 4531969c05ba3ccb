#pragma once
// Local dates and times as people type them ("2025-03-05 9:30", "14:07", "2025-03-05") and as
// the tracker fills them in. The Correct window and the companion read them here alike.

#include <string>
#include <string_view>

#include "ledger/base/result.h"
#include "ledger/time/instant.h"

namespace lumbrel {

// What a date typed without a time of day stands for: the start of the range takes the day's
// first moment, the end (which is not included) the first moment of the day after, so that the
// day is in the range whole.
enum class dateAlone { dayStart, dayEnd };

// A moment in local time, typed as
//   "YYYY-MM-DD H:MM", "YYYY-MM-DD HH:MM[:SS]"  (a T instead of the space too; month and day may
//                                               have one digit)
//   "H:MM[:SS]"                                 a time alone, on the local day of `now`
//   "YYYY-MM-DD"                                a date alone, as `alone` says
//   any of the times with "+hh:mm", "-hh:mm" or "Z" after it: that moment in that offset
// A time that the clocks skip is refused; one that they show twice (the hour repeated when the
// clocks go back) is its first occurrence, and the second is typed with its offset. The error's
// text says what is wrong ("February 2026 has no day 30", "02:30 does not exist on 2025-03-30:
// clocks went forward at 02:00"), without naming the field.
result<instant> readLocalMoment(std::string_view text, dateAlone alone, const instant& now);

// A local date "YYYY-MM-DD" (month and day may have one digit): its first moment. Errors as above.
result<instant> readLocalDate(std::string_view text);

// "YYYY-MM-DD HH:MM" of the instant in the machine's local zone, "YYYY-MM-DD HH:MM:SS" when it
// does not fall on a whole minute, and with its offset ("2025-10-26 02:30+01:00") when it is the
// second showing of a time the clocks show twice: readLocalMoment gives the same second back.
std::string localMomentText(const instant& t);

}  // namespace lumbrel
