// Export CSV: the spans of the period the reports show, into a new file beside the history file.

#include <memory>
#include <optional>
#include <string>

#include "ledger/csv.h"
#include "ledger/periods.h"
#include "ledger/history/store.h"
#include "ledger/time/date_text.h"
#include "shell/win32_values.h"
#include "shell/helpers.h"
#include "shell/tracker.h"

namespace lumbrel {

namespace {

// A clash of 32-bit random names is rare; this many in a row means something else is wrong, and
// the last attempt's error says what.
constexpr int maxExportNameAttempts = 100;

// "Lumbrel-2025-03-05-" followed by the random number and ".csv", in the history folder with the
// history path's own separator.
std::string exportPath(const std::string& historyFile, const instant& now) {
    return besideFile(historyFile,
                      "Lumbrel-" + isoDateText(civilOf(toLocal(now))) + "-" + std::to_string(randomName()) + ".csv");
}

result<std::unique_ptr<openFile>> createExportFile(fileOps& files, const std::string& historyFile, const instant& now,
                                                   std::string& path) {
    for (int attempt = 1;; ++attempt) {
        path = exportPath(historyFile, now);
        bool exists = false;
        auto created = files.createNew(path, exists);
        if (created || !exists || attempt == maxExportNameAttempts) {
            return created;
        }
    }
}

}  // namespace

void tracker::exportCSV(const instant& now) {
    const windowHandle owner = windows_.hwnd();
    const std::string& historyFile = tracking_.saves().historyPath();
    const std::string folder = folderOf(historyFile);
    // Work of the tracker's own until a box opens or the folder is shown.
    std::optional<ownWork::piece> working(std::in_place, tracking_.busy());
    const auto fail = [&](const std::string& text) {
        working.reset();
        alert(os_, owner, text, win::mbIconError);
    };
    if (const status failed = files_.makeFolders(folder); !failed.ok()) {
        fail(failed.error().text);
        return;
    }
    std::string path;
    auto created = createExportFile(files_, historyFile, now, path);
    if (!created) {
        fail(created.err().text);
        return;
    }
    const std::unique_ptr<openFile> file = std::move(created.value());

    const periodBounds period = bounds(report_.periodKind, now, report_.offset);
    status outcome = makeCSV(*file, tracking_.ledger().entries(), period.start, period.end);
    const status closed = file->close();
    if (outcome.ok()) {
        outcome = closed;
    }
    if (!outcome.ok()) {
        // Closed first: Windows cannot delete a file that is still open.
        files_.remove(path);
        fail("Could not finish the CSV export.\n" + outcome.error().text);
        return;
    }
    shellOpen(os_, folder);
}

}  // namespace lumbrel
