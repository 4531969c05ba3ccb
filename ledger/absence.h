#pragma once
// The time the user was gone from the machine, found when they come back during a session: the
// tracker offers to correct it (keep it, count it as the session's task, or remove it).

#include <cstddef>
#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "ledger/time/instant.h"

namespace lumbrel {

struct absence {
    instant from;  // the last input: for Idle time, the idle limit before the Idle span began
    instant to;    // the return: where the Active span that ended it begins
};

// When the spans closed since the first `closedBefore` end a stretch of Idle and Away time of the
// running session and an Active span is open after it: that stretch, from the last input on. Only
// a stretch with Idle time in it, or with five minutes of Away time or more, counts. The five
// minutes before an Idle span that the idle rule counted as Active belong to it (never reaching
// back before the session began).
std::optional<absence> absenceEnded(const ledger& l, std::size_t closedBefore);

// "You were away 10:05–10:47 (42 min)", in local time to the nearest minute; "(1 h 12 min)" from
// an hour on.
std::string absenceText(const absence& a);

}  // namespace lumbrel
