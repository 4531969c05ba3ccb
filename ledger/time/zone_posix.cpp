#include <ctime>

#include "ledger/time/zone.h"

namespace lumbrel {

std::int32_t localOffsetAt(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) {
        return 0;
    }
    return static_cast<std::int32_t>(parts.tm_gmtoff);
}

// localtime_r keeps the zone it first read; tzset reads TZ (or /etc/localtime) again.
void reloadLocalZone() {
    ::tzset();
}

// tzset itself does no more than it must: with TZ set it compares the text with the last one,
// without it it looks whether /etc/localtime was replaced.
void followLocalZone() {
    reloadLocalZone();
}

}  // namespace lumbrel
