#pragma once
// Where the tracker keeps the history of the user who runs the companion, so that HISTORY may be
// left out, and how the system says that a file may not be read.

#include <optional>
#include <string>

#include "ledger/base/result.h"

namespace lumbrel {

// The tracker's own history file, from LOCALAPPDATA, else AppData, as the tracker finds it; none
// when neither is set.
std::optional<std::string> userHistoryPath();

// Whether the system refused the access for want of rights (not for a missing file).
bool accessDenied(const error& e);

}  // namespace lumbrel
