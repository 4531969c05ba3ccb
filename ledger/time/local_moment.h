#pragma once
// Local dates and times as the user types them ("2025-03-05", "2025-03-05 14:07") and as the
// tracker fills them in.

#include <optional>
#include <string>
#include <string_view>

#include "ledger/time/instant.h"

namespace lumbrel {

// Local midnight of a YYYY-MM-DD date; none unless the text is exactly such a real date.
std::optional<instant> parseLocalDate(std::string_view text);

// A local date and time "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (a T instead of the space
// too); none unless it is a real date and time of day.
std::optional<instant> parseLocalMoment(std::string_view text);

// "YYYY-MM-DD HH:MM" of the instant in the machine's local zone, or "YYYY-MM-DD HH:MM:SS" when
// it does not fall on a whole minute, so that parseLocalMoment gives the same second back.
std::string localMomentText(const instant& t);

}  // namespace lumbrel
