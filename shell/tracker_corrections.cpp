// Correcting tracked time from the Correct window and from the prompt after an absence. Both
// record into one list, so that Undo takes back the newest correction whichever way it was made.
// A correction is a user action like adding a task: saved at once and shown at once.

#include "ledger/absence.h"
#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/tracker.h"
#include "shell/win32_values.h"

namespace lumbrel {

bool tracker::navigatesByKeys(windowHandle top) const {
    return top && (top == windows_.hwnd() || top == windows_.mini() || top == correction_.hwnd() ||
                   top == prompt_.hwnd());
}

bool tracker::openCorrection(const instant& now) {
    if (!correction_.open(tracking_.ledger(), now)) {
        alert(os_, windows_.hwnd(), "Could not open the Correct window.", win::mbIconError);
        return true;
    }
    correction_.allowUndo(corrections_.canUndo());
    return true;
}

bool tracker::correctRange(const instant& from, const instant& to, const correctionTarget& target, const instant& now,
                           std::uint64_t mark) {
    ledger& l = tracking_.ledger();
    // Described before it is done: afterwards the range already counts as the target.
    const auto line = lumbrel::describeCorrection(l, from, to, target, now);
    const auto takenBack = describeTakingBack(l, from, to, target, now);
    if (const status refused = corrections_.apply(l, from, to, target, now); !refused.ok()) {
        alert(os_, correction_.isOpen() ? correction_.hwnd() : windows_.hwnd(), refused.error().text,
              win::mbIconWarning);
        return false;
    }
    lastDone_ = line ? line.value() : std::string();
    takenBack_.push_back({takenBack ? takenBack.value() : std::string("Took back the last correction."),
                          correction_.isOpen() ? correction_.notedFocus() : windowHandle{}});
    tracking_.persist(now, true);
    renderView(stillNow(now, mark));
    correction_.allowUndo(true);
    return true;
}

bool tracker::applyCorrection(const instant& now, std::uint64_t mark) {
    const auto request = correction_.read(now);
    if (!request) {
        alert(os_, correction_.hwnd(), request.err().text, win::mbIconWarning);
        return true;
    }
    const correctionRequest& r = request.value();
    if (correctRange(r.from, r.to, r.target, now, mark)) {
        correction_.say("Done: " + lastDone_ + ".");
    }
    return true;
}

bool tracker::undoCorrection(const instant& now, std::uint64_t mark) {
    if (!corrections_.undoNewest(tracking_.ledger())) {
        return true;
    }
    const undoable undone = std::move(takenBack_.back());
    takenBack_.pop_back();
    tracking_.persist(now, true);
    renderView(stillNow(now, mark));
    correction_.say(undone.takenBack);
    correction_.allowUndo(corrections_.canUndo());
    // So that the next key goes where it went before that correction, not to Apply or Undo.
    correction_.giveFocusBack(undone.focus);
    return true;
}

bool tracker::answerPrompt(int id, const instant& now, std::uint64_t mark) {
    if (!prompt_.isOpen()) {
        return true;
    }
    const absence gone = prompt_.range();
    const correctionTarget target =
        id == ids::promptRemove ? correctionTarget{correctAs::remove, 0} : prompt_.countAs();
    // Closed first: a refusal's box must not leave a prompt that answers nothing behind it.
    prompt_.close();
    if (id != ids::promptKeep) {
        correctRange(gone.from, gone.to, target, now, mark);
    }
    return true;
}

void tracker::offerReturn(std::size_t closedBefore) {
    const ledger& l = tracking_.ledger();
    if (prompt_.isOpen() && (!l.Current || l.SessionStart != prompt_.session())) {
        prompt_.close();
    }
    if (!l.Current) {
        return;
    }
    const std::optional<absence> gone = absenceEnded(l, closedBefore);
    if (!gone) {
        return;
    }
    const std::int64_t taskId = l.Current->TaskID;
    const correctionTarget countAs =
        taskId == 0 ? correctionTarget{correctAs::general, 0} : correctionTarget{correctAs::task, taskId};
    std::string label = "General";
    for (const task& t : l.Tasks) {
        if (t.ID == taskId) {
            label = t.Name;
        }
    }
    prompt_.show(*gone, countAs, label, l.SessionStart);
}

void tracker::sampleAndOffer(const instant& now) {
    const std::size_t closedBefore = tracking_.ledger().History.size();
    tracking_.sample(now);
    offerReturn(closedBefore);
}

}  // namespace lumbrel
