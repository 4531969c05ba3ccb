#pragma once
// The local zone's offset for runs of nearby moments (a history's spans, an export's records):
// asking the platform costs far more than the rest of reading or writing an instant, so the
// answer is kept for the UTC hour it was asked for.

#include <cstdint>

namespace lumbrel {

class localOffsets {
public:
    // The local offset at `unixSeconds`, as localOffsetAt gives it.
    std::int32_t at(std::int64_t unixSeconds);

    // The hour of the last `at`: its first second, and whether one offset holds throughout it.
    std::int64_t hourStart() const { return hourStart_; }
    bool hourHasOneOffset() const { return oneOffset_; }

private:
    bool known_ = false;
    std::int64_t hourStart_ = 0;
    bool oneOffset_ = false;
    std::int32_t offset_ = 0;
};

}  // namespace lumbrel
