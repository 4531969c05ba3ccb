#pragma once
// Joins several histories into one: the conflicted copies a run left beside the history, or the
// histories of two PCs. The rules, in the order they apply:
//   - every correction that any file records is applied, in the order they were made, to the spans
//     of every file before they are joined: time a correction removed stays removed, a range made
//     Away, Idle or Paused keeps that kind and one given to a task keeps that task, whichever file
//     the time comes from. A correction changes only time before it was made, so time recorded
//     later is joined like any other. The result records every correction once;
//   - spans identical in Start, End, Kind, task name and application are one span; a span that
//     another file has with the same Start, Kind, task name and application but a later End is
//     the same span written before it ended, and the longer one is kept;
//   - where spans of different files overlap in time, the time is counted once: Active wins over
//     Paused, Paused over Idle, Idle over Away (over any other kind); between equals the file
//     named first wins; the other span is cut, never stretched (spans of one file are never cut
//     by each other), and a cut piece is written in its span's zone where that keeps it within
//     years 1 to 9999. One sweep over every file's span starts and ends, so the cost grows with
//     the spans, not with the number of pairs of files;
//   - tasks are matched by name as Add Task matches them (trimmed, without regard to letter case);
//     a task's spelling, Weekly flag and id come from the first file that has it; a task only in
//     later files gets its own id when that is above every id used so far, else the next id above
//     them, or the lowest free one once the largest is in use; every span refers to its task's id
//     and spelling in the result;
//   - an open span is taken closed at its last sample; the result has no open span and no
//     session start; NextTaskID is never below an id in use.
// So a history merged with itself, or with an earlier copy of itself (a backup, a conflicted copy
// from before a correction), in either order, is that history again.

#include <cstddef>
#include <span>
#include <vector>

#include "ledger/ledger.h"

namespace lumbrel {

// What the merge did with one input's spans and tasks.
struct mergeCount {
    std::size_t spans = 0;         // spans the file holds (its open span included)
    std::size_t taken = 0;         // kept whole
    std::size_t identical = 0;     // dropped: an earlier file has the same span
    std::size_t extended = 0;      // dropped: an earlier file has the same span, and took this one's later End
    std::size_t cut = 0;           // shortened or split where another file's span wins
    std::size_t covered = 0;       // dropped: other files' spans win over all of its time
    std::size_t tasksMatched = 0;  // tasks an earlier file has by the same name
    std::size_t tasksAdded = 0;    // tasks new to the result
    std::size_t corrected = 0;     // spans changed by a correction that another file records
};

struct mergeOutcome {
    ledger merged;
    std::vector<mergeCount> counts;  // one per input, in the inputs' order
};

struct mergeOptions {
    // The first input's time stays as it is, whatever the kinds: the others only add time that it
    // does not hold (the tracker's history joined with a copy it left, or with a backup).
    bool firstKeepsItsTime = false;
};

// `inputs` in order of precedence: the first one's spans, tasks and ids are kept wherever no
// rule above takes them away. No input is changed. Empty inputs give a fresh ledger.
mergeOutcome mergeHistories(std::span<const ledger* const> inputs, const mergeOptions& options = {});

}  // namespace lumbrel
