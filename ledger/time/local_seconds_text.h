#pragma once
// The local time of instants to the whole second, as formatRfc3339Seconds(toLocal(t)) writes it,
// for long runs of nearby instants (the CSV export writes two per span). Asking the platform for
// the local offset and building the date are most of that cost; both are kept for the current
// hour, so an instant in the same hour as the last one costs only its time of day.

#include <cstdint>
#include <string>

#include "ledger/time/instant.h"
#include "ledger/time/local_offsets.h"

namespace lumbrel {

class localSecondsText {
public:
    // Appends the text of `t` in the local zone to `out`.
    void append(std::string& out, const instant& t);

private:
    localOffsets offsets_;
    // Instants in [from_, to_) share one offset and one local date: their text is text_ with the
    // time of day, at timeAt_, written anew.
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    std::int64_t dayStart_ = 0;  // the local day's first second
    std::string text_;
    std::size_t timeAt_ = 0;

    // Finds the range of `t`; false when its hour holds a change of offset.
    bool enter(const instant& t);
};

}  // namespace lumbrel
