// When the ledger is written, where, and how a failed save is told.

#include <cstdio>
#include <string>

#include "ledger/store.h"
#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

namespace {

constexpr duration saveInterval = std::chrono::seconds(5);

// Each name beside the history is new when it is chosen; a file that takes it first is kept
// too, and the next name drawn. This many in a row means something else is wrong.
constexpr int maxBesideNames = 20;

// "history (conflicted copy 2026-12-15 091530).json" beside the history file, then with " 2",
// " 3" before the closing parenthesis. No colon: the name must be valid on Windows.
std::string besideName(const std::string& historyFile, const instant& now, int attempt) {
    const civil local = civilOf(toLocal(now));
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d%02d%02d", static_cast<int>(local.year),
                  static_cast<int>(local.month), static_cast<int>(local.day), static_cast<int>(local.hour),
                  static_cast<int>(local.minute), static_cast<int>(local.second));
    const std::string suffix = attempt == 0 ? "" : " " + std::to_string(attempt + 1);
    return besideFile(historyFile, "history (conflicted copy " + std::string(stamp) + suffix + ").json");
}

// Saves to where saves go. A history file that changed behind this run's back (another writer, a
// restored backup, a sync client) is never replaced: it stays as it is, and this run's ledger goes
// beside it, there for the rest of the run.
status saveKeepingOthersFiles(window& w) {
    for (int attempt = 0; attempt < maxBesideNames; ++attempt) {
        const std::string& target = w.savePath.empty() ? w.historyPath : w.savePath;
        const result<saveOutcome> saved = saveIfUnchanged(w.ledger, target, w.encoder, w.files, w.savedIdentity);
        if (!saved) {
            return saved.err();
        }
        if (saved.value() == saveOutcome::written) {
            return {};
        }
        w.savePath = besideName(w.historyPath, w.clock.now(), attempt);
        w.savedIdentity.reset();
        w.savePathTold = false;
    }
    return error{"no free name for a copy beside " + w.historyPath};
}

}  // namespace

bool window::persist(bool force) {
    if (!force && (!dirty || clock.now() - lastSave < saveInterval)) {
        return true;
    }
    const bool previousFailed = !saveErr.ok();
    saveErr = saveKeepingOthersFiles(*this);
    lastSave = clock.now();
    dirty = !saveErr.ok();
    // Timer retries after a failure stay quiet: the user has been told once and the footer says so.
    if (!saveErr.ok() && (force || !previousFailed)) {
        // The text is built before the box opens: ticks inside its loop may replace `saveErr`.
        const std::string message =
            "Could not save your tracking history. Keep the app open and retry.\n\n" + saveErr.error().text;
        alert(hwnd, message, win::mbIconError);
    }
    // Told once, when the file beside first holds the ledger; marked before the box opens, since
    // ticks inside its loop save again.
    if (saveErr.ok() && !savePathTold) {
        savePathTold = true;
        alert(hwnd,
              "Your tracking history was changed by another program while this app was running, so it was "
              "left exactly as it is:\n\n" +
                  historyPath + "\n\nThis app saves its tracking beside it from now on:\n\n" + savePath,
              win::mbIconWarning);
    }
    // Read after the box has closed: a retry that succeeded meanwhile counts.
    return saveErr.ok();
}

}  // namespace lumbrel
