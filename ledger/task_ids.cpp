#include "ledger/task_ids.h"

#include <algorithm>

namespace lumbrel {

namespace {

// What a null element of Tasks reads as. It names no task the user made (a task has a name, and
// ID 0 is general tracking), so it would only show as a blank row that starts general tracking.
bool holdsNothing(const task& t) {
    return t.ID == 0 && t.Name.empty() && !t.Weekly;
}

}  // namespace

void settleTaskIds(ledger& l) {
    std::erase_if(l.Tasks.items, holdsNothing);
    std::int64_t highest = std::max<std::int64_t>(l.NextTaskID, 0);
    for (const task& t : l.Tasks) {
        highest = std::max(highest, t.ID);
    }
    // IDs of removed tasks live on in their spans; a new task with one of them would take over
    // their time in its totals.
    for (const entry& e : l.History) {
        highest = std::max(highest, e.TaskID);
    }
    if (l.Current) {
        highest = std::max(highest, l.Current->TaskID);
    }
    l.NextTaskID = highest;
}

}  // namespace lumbrel
