#include "shell/own_work.h"

#include <algorithm>

#include "ledger/ledger.h"

namespace lumbrel {

ownWork::piece::piece(ownWork& work) : work_(work), start_(work.clock_.now()), awakeAtStart_(work.clock_.awake()) {}

ownWork::piece::~piece() {
    const instant end = work_.clock_.now();
    const std::optional<duration> awakeAtEnd = work_.clock_.awake();
    const duration held = std::max(end - start_, duration(0));
    // Without an awake counter the whole time is excused, sleep or not; an awake time longer
    // than the piece (counters read a moment apart) is cut to it.
    const duration awake = awakeAtStart_ && awakeAtEnd ? std::clamp(*awakeAtEnd - *awakeAtStart_, duration(0), held) : held;
    work_.lastStart_ = start_;
    work_.lastHeld_ = held;
    work_.freeAgain_ = start_ + awake;
}

std::optional<instant> ownWork::stallSince(const instant& lastSample) const {
    if (lastStart_.isZero() || lastHeld_ <= gapLimit || lastStart_ < lastSample) {
        return std::nullopt;
    }
    return lastStart_;
}

}  // namespace lumbrel
