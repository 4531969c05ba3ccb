#pragma once
// What a damaged history has lost, told in the history's own dates and counts rather than in
// byte offsets: for the tracker's box at start-up and for the companion's repair.

#include <string>
#include <vector>

#include "ledger/history/history_rescue.h"

namespace lumbrel {

// One sentence per kind of loss, in local time ("The file ends at Dec 3 14:05: nothing after
// that is in it.", "1 record of Dec 3 is broken."); days of another year than `currentYear` carry
// their year. Never empty: damage outside every record is told as such.
std::vector<std::string> damageInWords(const rescueOutcome& rescued, int currentYear);

}  // namespace lumbrel
