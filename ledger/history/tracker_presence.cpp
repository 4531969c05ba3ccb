/*
 * Derives a history's mutex name by hashing, which keeps the path's backslashes and length out of
 * it.
 */
#include "ledger/history/tracker_presence.h"

#include "ledger/text/sha256.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

std::string mutexName(std::string_view historyPath) {
    return "Global\\Mirt.Lumbrel." + sha256Hex(toLowerSimple(historyPath));
}

}  // namespace lumbrel
