#include "shell/damaged_history.h"

#include <optional>
#include <vector>

#include "ledger/history/backups.h"
#include "ledger/history/damage_text.h"
#include "ledger/history/history_rescue.h"
#include "ledger/history/merge.h"
#include "ledger/history/store.h"
#include "ledger/time/date_text.h"
#include "shell/helpers.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

// Names tried for the damaged file before giving up: one per restart within the same second.
constexpr int maxAsideNames = 100;

struct foundBackup {
    std::string name;
    ledger loaded;
};

// The newest backup that loads, not counting those dated after `today`; those passed over on the
// way, with why.
std::optional<foundBackup> newestReadableBackup(const std::string& historyPath, calendarDate today, fileOps& files,
                                                std::vector<std::string>& unreadable,
                                                std::vector<std::string>& future) {
    const auto names = files.listFiles(backupFolder(historyPath));
    if (!names) {
        return std::nullopt;  // no Backups folder, or none that can be listed: nothing to start from
    }
    datedBackups backups = backupsByDate(names.value(), today);
    future = std::move(backups.future);
    for (const std::string& name : backups.newestFirst) {
        result<ledger> loaded = loadExisting(inBackupFolder(historyPath, name), files);
        if (loaded) {
            return foundBackup{name, std::move(loaded.value())};
        }
        unreadable.push_back(name);
    }
    return std::nullopt;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Moves the damaged file to a free name beside it; the path it now has.
result<std::string> moveAside(const std::string& historyPath, const instant& now, fileOps& files) {
    for (int attempt = 0; attempt < maxAsideNames; ++attempt) {
        const std::string aside = besideFile(historyPath, damagedFileName(now, attempt));
        const auto there = files.identify(aside);
        if (!there) {
            return there.err();
        }
        if (there.value()) {
            continue;
        }
        if (status moved = files.moveToNew(historyPath, aside); !moved.ok()) {
            return moved.error();
        }
        return aside;
    }
    return error{"no free name beside " + historyPath};
}

}  // namespace

std::string damagedFileName(const instant& at, int attempt) {
    const std::string again = attempt > 0 ? " (" + std::to_string(attempt + 1) + ")" : "";
    return "history (damaged " + fileStampText(civilOf(toLocal(at))) + ")" + again + ".json";
}

damagedStart offerRescue(desktop& os, fileOps& files, trackingState& tracking, const instant& now) {
    const std::string historyPath = tracking.saves().historyPath();
    auto read = files.readAll(historyPath);
    if (!read || read.value().missing) {
        return damagedStart::notDamaged;
    }
    const result<ledger> whole = loadText(read.value().bytes);
    if (whole || whole.err().text == "unrecognized history file version") {
        return damagedStart::notDamaged;
    }
    rescueOutcome rescued = rescueHistory(read.value().bytes);
    std::string().swap(read.value().bytes);
    if (rescued.foreignVersion) {
        return damagedStart::notDamaged;
    }

    const int year = localDateOf(now).year;
    const std::string question =
        "Your tracking history is damaged, and the tracker cannot read it:\n\n" + historyPath + "\n\n" +
        joined(damageInWords(rescued, year)) +
        "\nStart from what can be rescued? The damaged file is kept beside your history, unchanged, under a "
        "new name. Your newest backup that can be read is joined with every record that can be recovered "
        "from the damaged file, so only the damaged records are lost.\n\n"
        "No closes the tracker and leaves the file as it is.";
    if (alert(os, windowHandle{}, question, win::mbYesNoWarning) != win::idYes) {
        return damagedStart::declined;
    }

    const result<std::string> aside = moveAside(historyPath, now, files);
    if (!aside) {
        alert(os, windowHandle{},
              "The damaged history could not be moved aside, so nothing was changed and the tracker closes.\n\n" +
                  historyPath + "\n\n" + aside.err().text,
              win::mbIconError);
        return damagedStart::declined;
    }
    std::vector<std::string> unreadable;
    std::vector<std::string> future;
    const std::optional<foundBackup> backup = newestReadableBackup(historyPath, localDateOf(now), files, unreadable, future);
    // The backup fills only the time that the lost records held: what the damaged file still
    // holds, gaps and kinds alike, stands, and its corrections apply to the backup's time too.
    std::vector<const ledger*> inputs{&rescued.recovered};
    std::optional<ledger> lostPart;
    if (backup) {
        lostPart.emplace(withinRanges(backup->loaded, rescued.lostRanges));
        inputs.push_back(&*lostPart);
    }
    tracking.ledger() = std::move(mergeHistories(inputs, {.firstKeepsItsTime = true}).merged);
    // A failed save is told by persist and tried again while the tracker runs; the damaged file is
    // aside already, so the rescued history is the one that goes on.
    tracking.persist(now, true);

    std::string told = "Your tracking history starts again from what could be rescued:\n\n";
    told += "From the damaged file: " + counted(rescued.spans, "span", "spans") + " and " +
            counted(rescued.tasks, "task", "tasks") + ".\n";
    told += backup ? "From the backup " + backup->name + ": " + counted(backup->loaded.History.size(), "span", "spans") +
                         " and " + counted(backup->loaded.Tasks.size(), "task", "tasks") + ".\n"
                   : std::string("No backup could be read, so nothing came from one.\n");
    if (!unreadable.empty()) {
        told += "\nThese backups cannot be read either and were passed over:\n" + joined(unreadable);
    }
    if (!future.empty()) {
        told += "\nThese backups are dated after today, so they were not used; they are left as they are:\n" +
                joined(future);
    }
    told += "\nThe damaged file is kept as it was:\n\n" + aside.value();
    alert(os, windowHandle{}, told, win::mbIconInformation);
    return damagedStart::started;
}

}  // namespace lumbrel
