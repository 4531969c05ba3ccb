/*
 * Answers false for every path without looking at it, as no mutex is consulted here.
 */
#include "ledger/history/tracker_presence.h"

namespace lumbrel {

bool trackerRunsOn(std::string_view) {
    return false;
}

}  // namespace lumbrel
