// The program's last resort when an exception escaped a message handler: the state may be half
// changed, so nothing more runs than keeping what was tracked and telling the user.

#include <string>

#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/tracker.h"

namespace lumbrel {

namespace {

constexpr int faultExitCode = 1;

}  // namespace

int tracker::endAfterFault(std::string_view what) {
    // First, so that the message boxes below run no handler again.
    halted_ = true;
    // Closed at its last sample, as Quit closes it; a failed save has told the user itself.
    tracking_.ledger().finish();
    const bool saved = tracking_.persist(clock_.now(), true);
    tray_.remove(windows_.hwnd());
    const std::string told = std::string("Orvane Lumbrel by Mirt ran into an unexpected error and has to close. ") +
                             (saved ? "Your tracking history was saved." : "The last changes could not be saved.") +
                             "\n\n" + std::string(what);
    alert(os_, windowHandle{}, told, win::mbIconError);
    return faultExitCode;
}

}  // namespace lumbrel
