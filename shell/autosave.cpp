#include "shell/autosave.h"

#include <string>

#include "ledger/history/daily_backup.h"
#include "ledger/history/store.h"
#include "ledger/time/date_text.h"
#include "shell/helpers.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr duration saveInterval = std::chrono::seconds(5);

// Each name beside the history is new when it is chosen; a file that takes it first is kept
// too, and the next name drawn. This many in a row means something else is wrong.
constexpr int maxBesideNames = 20;

// "history (conflicted copy 2026-12-15 091530).json" beside the history file, then with " 2",
// " 3" before the closing parenthesis. No colon: the name must be valid on Windows.
std::string besideName(const std::string& historyFile, const instant& now, int attempt) {
    const std::string suffix = attempt == 0 ? "" : " " + std::to_string(attempt + 1);
    const std::string stamp = fileStampText(civilOf(toLocal(now)));
    return besideFile(historyFile, "history (conflicted copy " + stamp + suffix + ").json");
}

}  // namespace

result<ledger> autosave::load(std::string path) {
    historyPath_ = std::move(path);
    return lumbrel::load(historyPath_, files_, &savedIdentity_, &savedBytes_);
}

// Saves to where saves go. A history file that changed behind this run's back (another writer, a
// restored backup, a sync client) is never replaced: it stays as it is, and this run's ledger goes
// beside it, there for the rest of the run.
status autosave::saveKeepingOthersFiles(const ledger& l, const instant& now) {
    for (int attempt = 0; attempt < maxBesideNames; ++attempt) {
        const std::string& target = savePath_.empty() ? historyPath_ : savePath_;
        const result<saveOutcome> saved = saveIfUnchanged(l, target, encoder_, files_, savedIdentity_, &savedBytes_);
        if (!saved) {
            return saved.err();
        }
        if (saved.value() == saveOutcome::written) {
            return {};
        }
        savePath_ = besideName(historyPath_, now, attempt);
        savedIdentity_.reset();
        savePathTold_ = false;
    }
    return error{"no free name for a copy beside " + historyPath_};
}

// Before the first save of each local day the history file as it stood is kept in Backups. A
// hard link costs next to nothing; a copy, on a volume without links, once a day.
void autosave::keepTodaysBackup(const instant& now, windowHandle owner, failureTold told) {
    if (!savePath_.empty() || now < nextBackup_) {
        return;
    }
    const calendarDate today = localDateOf(now);
    nextBackup_ = localInstant(civil{.year = today.year, .month = today.month, .day = today.day + 1});
    const result<dailyBackup> kept = [&] {
        const ownWork::piece linking(busy_);
        return keepDailyBackup(historyPath_, today, files_);
    }();
    // Marked before the box opens: ticks inside its loop save again.
    if (!kept && !backupTold_ && told == failureTold::inBox) {
        backupTold_ = true;
        alert(os_, owner,
              "Could not keep today's backup of your tracking history. Tracking and saving go on.\n\n" +
                  kept.err().text,
              win::mbIconWarning);
    }
}

bool autosave::persist(const ledger& l, const instant& now, bool force, windowHandle owner, failureTold told) {
    if (!force && (!dirty_ || now - lastSave_ < saveInterval)) {
        return true;
    }
    keepTodaysBackup(now, owner, told);
    const bool previousFailed = !saveErr_.ok();
    {
        const ownWork::piece saving(busy_);
        saveErr_ = saveKeepingOthersFiles(l, now);
    }
    // The interval runs from the end of the attempt, which a slow disk puts after `now`.
    lastSave_ = clock_.now();
    dirty_ = !saveErr_.ok();
    // Timer retries after a failure stay quiet: the user has been told once and the footer says so.
    if (!saveErr_.ok() && (force || !previousFailed) && told == failureTold::inBox) {
        // The text is built before the box opens: ticks inside its loop may replace `saveErr_`.
        const std::string message =
            "Could not save your tracking history. Keep the app open and retry.\n\n" + saveErr_.error().text;
        alert(os_, owner, message, win::mbIconError);
    }
    // Told once, when the file beside first holds the ledger; marked before the box opens, since
    // ticks inside its loop save again.
    if (saveErr_.ok() && !savePathTold_ && told == failureTold::inBox) {
        savePathTold_ = true;
        alert(os_, owner,
              "Your tracking history was changed by another program while this app was running, so it was "
              "left exactly as it is:\n\n" +
                  historyPath_ + "\n\nThis app saves its tracking beside it from now on:\n\n" + savePath_ +
                  "\n\nThe next start offers to merge it into your history.",
              win::mbIconWarning);
    }
    // Read after the box has closed: a retry that succeeded meanwhile counts.
    return saveErr_.ok();
}

}  // namespace lumbrel
