#include "shell/conflicted_copies.h"

#include <algorithm>
#include <vector>

#include "ledger/history/daily_backup.h"
#include "ledger/history/merge.h"
#include "ledger/history/store.h"
#include "shell/helpers.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr std::string_view copyPrefix = "history (conflicted copy ";
constexpr std::string_view copySuffix = ").json";

struct foundCopy {
    std::string name;
    std::string path;
    result<ledger> loaded;
};

// A question names this many copies of a kind at most, then how many more there are: hundreds of
// names would make a box taller than the screen, with its buttons off it.
constexpr std::size_t namedCopies = 5;

// The first lines, each ended by a line break, then a count of the rest.
std::string firstLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < namedCopies; ++i) {
        text += lines[i] + "\n";
    }
    if (lines.size() > namedCopies) {
        text += "and " + std::to_string(lines.size() - namedCopies) + " more\n";
    }
    return text;
}

}  // namespace

bool isConflictedCopyName(std::string_view fileName) {
    return fileName.size() > copyPrefix.size() + copySuffix.size() && fileName.starts_with(copyPrefix) &&
           fileName.ends_with(copySuffix);
}

void offerConflictedCopies(desktop& os, fileOps& files, trackingState& tracking, const instant& now) {
    const std::string& historyPath = tracking.saves().historyPath();
    const auto names = files.listFiles(folderOf(historyPath));
    if (!names) {
        return;  // nothing to offer from a folder that cannot be listed; the history itself loaded
    }
    std::vector<std::string> copyNames;
    for (const std::string& name : names.value()) {
        if (isConflictedCopyName(name)) {
            copyNames.push_back(name);
        }
    }
    // By the time in their names: the oldest copy first.
    std::sort(copyNames.begin(), copyNames.end());
    std::vector<foundCopy> copies;
    for (const std::string& name : copyNames) {
        const std::string path = besideFile(historyPath, name);
        copies.push_back({name, path, loadExisting(path, files)});
    }
    std::vector<std::string> readableNames;
    std::vector<std::string> unreadable;
    for (const foundCopy& c : copies) {
        if (c.loaded) {
            readableNames.push_back(c.name);
        } else {
            unreadable.push_back(c.name + " (" + c.loaded.err().text + ")");
        }
    }
    if (readableNames.empty()) {
        return;
    }

    std::string question = "Earlier runs left copies of your tracking history beside it, with time that is not in "
                           "your history yet:\n\n" +
                           firstLines(readableNames);
    question += "\nMerge them into your history now? The copies then move to the Backups folder beside it. "
                "If you choose No, you will be asked again at the next start.";
    if (!unreadable.empty()) {
        question += "\n\nThese copies cannot be read and are left as they are:\n\n";
        question += firstLines(unreadable);
    }
    if (alert(os, windowHandle{}, question, win::mbYesNoWarning) != win::idYes) {
        return;
    }

    std::vector<const ledger*> inputs{&tracking.ledger()};
    for (const foundCopy& c : copies) {
        if (c.loaded) {
            inputs.push_back(&c.loaded.value());
        }
    }
    // The history's own time stands as it is; a copy adds the time that only it holds.
    ledger merged = std::move(mergeHistories(inputs, {.firstKeepsItsTime = true}).merged);
    tracking.ledger() = std::move(merged);
    // A copy moves away only once the history holds its time; a failed save is told by persist
    // and the copies are offered again at the next start.
    if (!tracking.persist(now, true)) {
        return;
    }
    std::vector<std::string> notMoved;
    for (const foundCopy& c : copies) {
        if (c.loaded) {
            if (const auto moved = moveIntoBackups(c.path, historyPath, files); !moved) {
                notMoved.push_back(c.name + " (" + moved.err().text + ")");
            }
        }
    }
    if (!notMoved.empty()) {
        // Merging a copy again drops every span it shares with the history, so offering it again
        // costs nothing.
        alert(os, windowHandle{},
              "Your tracking history now holds the copies' time, but these copies could not be moved to the "
              "Backups folder and will be offered again:\n\n" +
                  firstLines(notMoved),
              win::mbIconWarning);
    }
}

}  // namespace lumbrel
