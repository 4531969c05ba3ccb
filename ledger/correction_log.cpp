/*
 * Lists what a stretch of time can be corrected to and keeps a stack of undo data. apply() pushes
 * what correct() replaced only when that succeeded, and undoNewest() takes from the same end, so
 * corrections come undone in reverse order.
 */
#include "ledger/correction_log.h"

namespace lumbrel {

std::vector<correctionChoice> correctionChoices(const ledger& l) {
    std::vector<correctionChoice> choices;
    choices.reserve(l.Tasks.size() + 5);
    for (const task& t : l.Tasks) {
        choices.push_back({t.Name, {correctAs::task, t.ID}});
    }
    choices.push_back({"General", {correctAs::general, 0}});
    choices.push_back({"Paused", {correctAs::paused, 0}});
    choices.push_back({"Idle", {correctAs::idle, 0}});
    choices.push_back({"Away", {correctAs::away, 0}});
    choices.push_back({"Remove", {correctAs::remove, 0}});
    return choices;
}

status correctionLog::apply(ledger& l, const instant& from, const instant& to, const correctionTarget& target,
                            const instant& now) {
    auto undo = correct(l, from, to, target, now);
    if (!undo) {
        return undo.err();
    }
    done_.push_back(std::move(undo).value());
    return {};
}

bool correctionLog::undoNewest(ledger& l) {
    if (done_.empty()) {
        return false;
    }
    // Undone before it is popped: back() refers to the element that pop_back() destroys.
    undoCorrection(l, done_.back());
    done_.pop_back();
    return true;
}

}  // namespace lumbrel
