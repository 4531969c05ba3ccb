#include "ledger/time/local_seconds_text.h"

#include <algorithm>

namespace lumbrel {

namespace {

constexpr std::int64_t secondsPerHour = 3'600;
constexpr std::int64_t secondsPerDay = 86'400;

void putTwoDigits(char* at, std::int64_t value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

bool localSecondsText::enter(const instant& t) {
    const std::int32_t offset = offsets_.at(t.unixSeconds);
    if (!offsets_.hourHasOneOffset()) {
        return false;
    }
    const std::int64_t hourStart = offsets_.hourStart();
    // The date and zone come from the general formatter, once per range, so every text matches
    // it byte for byte (years beyond four digits and offsets with seconds included).
    instant local = t;
    local.offset = offset;
    local.local = true;
    text_ = formatRfc3339Seconds(local);
    timeAt_ = text_.find('T') + 1;
    // The text is written in the offset cut to whole minutes, as the general formatter does.
    const std::int64_t localShift = offset / 60 * 60;
    dayStart_ = floorDiv(t.unixSeconds + localShift, secondsPerDay) * secondsPerDay - localShift;
    from_ = std::max(hourStart, dayStart_);
    to_ = std::min(hourStart + secondsPerHour, dayStart_ + secondsPerDay);
    return true;
}

void localSecondsText::append(std::string& out, const instant& t) {
    if ((t.unixSeconds < from_ || t.unixSeconds >= to_) && !enter(t)) {
        from_ = to_ = 0;
        out += formatRfc3339Seconds(toLocal(t));
        return;
    }
    const std::int64_t secondOfDay = t.unixSeconds - dayStart_;
    char* time = text_.data() + timeAt_;
    putTwoDigits(time, secondOfDay / secondsPerHour);
    putTwoDigits(time + 3, secondOfDay / 60 % 60);
    putTwoDigits(time + 6, secondOfDay % 60);
    out += text_;
}

}  // namespace lumbrel
