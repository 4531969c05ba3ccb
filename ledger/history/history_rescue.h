#pragma once
// Recovers what can be saved from a damaged history file: every task and span whose record is
// complete and valid. Independent of the strict reader's pass over the file: it looks for record
// objects anywhere in the bytes, so damage in one place costs only the records it touches.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/history/backups.h"
#include "ledger/ledger.h"

namespace lumbrel {

// A record that was found but could not be kept.
struct rescueLoss {
    std::size_t offset = 0;  // byte offset of the record's opening brace
    std::string what;        // "task" or "span"
    std::string reason;
};

// Broken records of one local day.
struct lostDay {
    calendarDate day;
    std::size_t records = 0;
};

struct rescueOutcome {
    // A valid ledger of the recovered records: Version 1; an open span closed at its own End as
    // loading would close it; NextTaskID at least every task id found in tasks or spans.
    ledger recovered;
    std::size_t tasks = 0;
    std::size_t spans = 0;  // the closed open span included
    // The first `listedLosses` records lost, in the order of the file, and how many were lost in
    // all: noise can hold a broken record every few bytes, and a list of them all would take many
    // times the file's size in memory.
    std::vector<rescueLoss> losses;
    std::size_t lostRecords = 0;
    // The same losses told in the history's own time. A record cut off by the end of the file is
    // not among the broken ones: the file ends there (`cutOff`), and `lastHeld` is the latest End
    // of a span recovered, the last moment the file still tells of.
    bool cutOff = false;
    std::optional<instant> lastHeld;
    // Broken span records by the local day of their Start, or, where that cannot be read, of
    // their End, else of the End of the span recovered before them (the file is in time order); in order of days.
    std::vector<lostDay> lostByDay;
    std::size_t lostUndated = 0;  // broken span records with neither
    std::size_t lostTasks = 0;    // broken task records
    std::size_t lostCorrections = 0;  // broken records of corrections
    // The time that the lost records covered, in the file's order: from the End of the span
    // recovered before a lost record to the Start of the next one recovered (to the end of time
    // after a cut, and all of time when no span was recovered). Time the file holds as a gap
    // between two spans recovered is not among it.
    std::vector<std::pair<instant, instant>> lostRanges;
    // The file's Version when it could be read and is not 1: nothing is recovered from a format
    // this program does not know.
    std::optional<std::int64_t> foreignVersion;
};

inline constexpr std::size_t listedLosses = 100;

rescueOutcome rescueHistory(std::string_view bytes);

// The part of `copy` (a backup) that lies inside `ranges`: its spans cut at the ranges' ends, its
// tasks and corrections whole. What a rescue takes from a backup, so that the backup fills only
// the time that the damaged file lost.
ledger withinRanges(const ledger& copy, const std::vector<std::pair<instant, instant>>& ranges);

}  // namespace lumbrel
