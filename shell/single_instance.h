#pragma once
// The single-instance mutex's name is shared with the companion, which must not change a history
// that a tracker is working on: it lives with the history file's code.
#include "ledger/history/tracker_presence.h"

#include <string>
#include <string_view>

namespace lumbrel {

// The start-up error texts when the mutex's name is taken by another account's mutex, or by an
// object that is no mutex; both name the mutex.
std::string squattedByAnotherAccount(std::string_view name);
std::string squattedByAnotherObject(std::string_view name);

}  // namespace lumbrel
