#pragma once
// The single-instance mutex's name is shared with the companion, which must not change a history
// that a tracker is working on: it lives with the history file's code.
#include "ledger/history/tracker_presence.h"
