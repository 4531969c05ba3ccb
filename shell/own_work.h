#pragma once
// The tracker's own work that blocks the window thread: saving the history (a sleeping or slow
// disk, a network share, lock retries), writing and opening the report page, the CSV export.
// No tick is handled meanwhile, and the time it takes is the tracker's, not the user's, so the
// gap rule excuses it. Only the time the machine was awake is excused: Windows suspends about
// two seconds after telling a thread that does not answer, and a sleep in the middle of the work
// is an absence like any other.

#include <optional>

#include "ledger/time/clock.h"

namespace lumbrel {

class ownWork {
public:
    explicit ownWork(clockSource& clock) : clock_(clock) {}

    // One piece of work, from construction to destruction.
    class piece {
    public:
        explicit piece(ownWork& work);
        ~piece();
        piece(const piece&) = delete;
        piece& operator=(const piece&) = delete;

    private:
        ownWork& work_;
        instant start_;
        std::optional<duration> awakeAtStart_;
    };

    // When the thread was free to sample again after the last piece: its start plus the time it
    // took awake. The zero instant before any.
    const instant& freeAgain() const { return freeAgain_; }
    // The start of the last piece when it was a stall (it held the thread longer than the gap
    // limit, sleep included) and began at or after `lastSample`: a notice handled now was sent
    // during it. None otherwise.
    std::optional<instant> stallSince(const instant& lastSample) const;

private:
    clockSource& clock_;
    instant freeAgain_ = instant::zero();
    instant lastStart_ = instant::zero();
    duration lastHeld_{0};  // how long the last piece held the thread, sleep included
};

}  // namespace lumbrel
