#pragma once
// Correcting tracked time: what a range of closed spans counts as, changed after the fact (time
// tracked for the wrong task, a meeting recorded as Away, a lunch that the idle rule counted as
// Active). The spans that overlap the range are cut at its two ends and only the pieces inside
// change; everything else stays as recorded, in its order. The open span is never changed: it is
// still being recorded. Time inside the range where nothing was recorded (the session was not
// started) becomes Active time when the range counts as a task or as General: the hour a person
// forgot to track.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/base/result.h"
#include "ledger/correction_record.h"
#include "ledger/entry.h"
#include "ledger/ledger.h"
#include "ledger/time/instant.h"

namespace lumbrel {

struct correctionTarget {
    correctAs as = correctAs::general;
    std::int64_t taskId = 0;  // for correctAs::task
};

// What a correction replaced, to put it back.
struct correctionUndo {
    std::size_t first = 0;        // where the replaced spans began
    std::size_t count = 0;        // how many spans took their place
    std::vector<entry> replaced;  // the spans as they were
    bool recorded = false;        // the correction was added to the ledger's Corrections
};

// Changes the closed spans of [from, to) to `target`. A range that reaches the open span stops at
// its start. For a task or General, the untracked time of the range up to `now` is added as Active
// spans of the target with no application; time after `now` has not happened yet, and the range
// stops there too. When anything changed, the correction is kept in the ledger's Corrections, made
// at `now`. Refused, changing nothing: "The range ends before it begins.", "The range is empty:
// From and To are the same.", "There is no such task to count the time as."
result<correctionUndo> correct(ledger& l, const instant& from, const instant& to, const correctionTarget& target,
                               const instant& now);

// Puts back what `undo` replaced and drops its record. Only the newest correction not yet undone
// can be undone: later spans may have been appended since, but no other correction may lie between.
void undoCorrection(ledger& l, const correctionUndo& undo);

// Appends to `out` what the span `e` becomes under the recorded correction `c`, as correct() made
// it: `e` itself when the range does not reach it or `c` is of a kind this release does not know.
// `c`'s TaskID must be in the numbering of `e`. True when `e` changed.
bool correctSpan(const entry& e, const correctionRecord& c, std::vector<entry>& out);

// What correct() would change, in one line: "1:14:05 of Active time in 6 spans becomes Write
// report", "0:42:00 of Away time in 1 span is removed", "0:30:00 of untracked time becomes
// General tracking", "0:20:00 of Active time in 2 spans plus 0:40:00 of untracked time becomes
// Email", "Nothing is tracked in that range."; the refusal's text when correct() would refuse.
result<std::string> describeCorrection(const ledger& l, const instant& from, const instant& to,
                                       const correctionTarget& target, const instant& now);

// What undoing that correction takes back, said before it is made: "Took back: Client calls for
// 0:05:00 of Active and 0:01:29 of Idle time.", "Took back: the removal of 0:42:00 of Away time.";
// the refusal's text when correct() would refuse.
result<std::string> describeTakingBack(const ledger& l, const instant& from, const instant& to,
                                       const correctionTarget& target, const instant& now);

// "1:14:05": whole hours, minutes and seconds; hours do not wrap.
std::string hoursMinutesSeconds(duration d);
std::string hoursMinutesSeconds(std::int64_t seconds);

}  // namespace lumbrel
