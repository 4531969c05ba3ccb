#include "ledger/time/local_offsets.h"

#include "ledger/time/instant.h"
#include "ledger/time/zone.h"

namespace lumbrel {

namespace {

constexpr std::int64_t secondsPerHour = 3'600;

}  // namespace

// Real zones change their offset at most once in an hour (changes lie months apart), so an hour
// whose first and last seconds have the same offset has it throughout. In an hour with a change
// every moment is asked for.
std::int32_t localOffsets::at(std::int64_t unixSeconds) {
    const std::int64_t hourStart = floorDiv(unixSeconds, secondsPerHour) * secondsPerHour;
    if (!known_ || hourStart != hourStart_) {
        hourStart_ = hourStart;
        offset_ = localOffsetAt(hourStart);
        oneOffset_ = localOffsetAt(hourStart + secondsPerHour - 1) == offset_;
        known_ = true;
    }
    return oneOffset_ ? offset_ : localOffsetAt(unixSeconds);
}

}  // namespace lumbrel
