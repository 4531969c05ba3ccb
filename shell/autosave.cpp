// When the ledger is written and how a failed save is told.

#include <string>

#include "ledger/store.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

constexpr duration saveInterval = std::chrono::seconds(5);

}  // namespace

bool window::persist(bool force) {
    if (!force && (!dirty || clock.now() - lastSave < saveInterval)) {
        return true;
    }
    const bool previousFailed = saveErr.has_value();
    saveErr = save(ledger, historyPath, encoder, files);
    lastSave = clock.now();
    dirty = saveErr.has_value();
    // Timer retries after a failure stay quiet: the user has been told once and the footer says so.
    if (saveErr && (force || !previousFailed)) {
        // The text is built before the box opens: ticks inside its loop may replace `saveErr`.
        const std::string message =
            "Could not save your tracking history. Keep the app open and retry.\n\n" + saveErr->text;
        alert(hwnd, message, win::mbIconError);
    }
    // Read after the box has closed: a retry that succeeded meanwhile counts.
    return !saveErr.has_value();
}

}  // namespace lumbrel
