#pragma once
// The corrections of one run, each of which can be undone, newest first: those made in the
// Correct dialog and those chosen on the prompt after an absence alike.

#include <string>
#include <vector>

#include "ledger/correction.h"

namespace lumbrel {

// One line of the list of what the time can count as: each task, then General, Paused, Idle,
// Away and Remove.
struct correctionChoice {
    std::string label;  // the task's name, "General", "Paused", "Idle", "Away", "Remove"
    correctionTarget target;
};
std::vector<correctionChoice> correctionChoices(const ledger& l);

class correctionLog {
public:
    // Corrects `l` as correct() does and keeps what it replaced. Gives the refusal's text.
    status apply(ledger& l, const instant& from, const instant& to, const correctionTarget& target,
                 const instant& now);
    bool canUndo() const { return !done_.empty(); }
    // Puts back the newest correction not yet undone; false when there is none.
    bool undoNewest(ledger& l);

private:
    std::vector<correctionUndo> done_;
};

}  // namespace lumbrel
