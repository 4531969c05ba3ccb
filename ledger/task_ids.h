#pragma once
// Task IDs of a ledger read from a file, made safe to continue from. A damaged or hand-edited
// file may hold a negative or exhausted NextTaskID, tasks with IDs above it, spans of removed
// tasks above it, or null elements in Tasks.

#include "ledger/ledger.h"

namespace lumbrel {

// Drops Tasks elements that hold nothing (a null element: no ID, no name, not weekly); raises
// NextTaskID to 0 and to every ID that a task or a span uses, so that the next task's ID is
// positive and was never used. Never lowers it; every other task stays as read.
void settleTaskIds(ledger& l);

}  // namespace lumbrel
