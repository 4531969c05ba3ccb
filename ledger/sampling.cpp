// The sampling rule: turns a stream of (instant, idle time, application) samples into spans.
// Pure ledger logic; the caller reads the clock and the probes.

#include "ledger/ledger.h"

namespace lumbrel {

void ledger::sample(const instant& at, duration idle, std::string_view appName) {
    if (!Current || at < Current->End) {
        return;
    }
    // Time without samples: the machine slept or the process stalled. Only a running span
    // turns into away time; idle, away and paused spans simply continue.
    if (at - Current->End > gapLimit && Current->Kind == kind::active) {
        switchTo(Current->End, kind::away, "");
    }
    const bool idleNow = idle >= idleLimit;
    const std::string& k = Current->Kind;
    if (k == kind::away) {
        if (!idleNow) {
            switchTo(at, kind::active, appName);
        }
    } else if (k == kind::idle) {
        if (!idleNow) {
            // Idleness ended at the last input, not at this sample.
            switchTo(at - idle, kind::active, appName);
        }
    } else if (k == kind::active) {
        if (!idleNow) {
            switchTo(at, kind::active, appName);
        } else {
            // The span went idle when the idleness reached the limit.
            switchTo(at - idle + idleLimit, kind::idle, "");
        }
    }
    Current->End = at;
}

}  // namespace lumbrel
