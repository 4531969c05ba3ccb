#include "ledger/history/daily_backup.h"

#include "ledger/history/store.h"

namespace lumbrel {

namespace {

char separatorOf(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? nativeSeparator() : path[at];
}

}  // namespace

result<dailyBackup> keepDailyBackup(const std::string& historyPath, calendarDate today, fileOps& files) {
    dailyBackup outcome;
    const auto history = files.identify(historyPath);
    if (!history) {
        return history.err().wrap("could not keep a backup of " + historyPath + ": ");
    }
    if (!history.value()) {
        return outcome;  // nothing to keep yet
    }
    const std::string folder = backupFolder(historyPath);
    const std::string target = backupPath(historyPath, today);
    if (status made = files.makeFoldersDurably(folder); !made.ok()) {
        return made.error().wrap("could not make the folder " + folder + ": ");
    }
    const auto existing = files.identify(target);
    if (!existing) {
        return existing.err();
    }
    if (!existing.value()) {
        if (status kept = files.linkOrCopy(historyPath, target, outcome.linked); !kept.ok()) {
            return kept.error();
        }
        outcome.made = true;
    }
    // Thinning is tidying: a file that cannot be listed or removed is left for another day.
    if (const auto names = files.listFiles(folder)) {
        for (const std::string& name : backupsToRemove(names.value(), today)) {
            const std::string path = folder + separatorOf(historyPath) + name;
            files.remove(path);
            if (const auto gone = files.identify(path); gone && !gone.value()) {
                outcome.removed.push_back(name);
            }
        }
    }
    return outcome;
}

result<std::string> moveIntoBackups(const std::string& path, const std::string& historyPath, fileOps& files) {
    const std::string folder = backupFolder(historyPath);
    if (status made = files.makeFoldersDurably(folder); !made.ok()) {
        return made.error().wrap("could not make the folder " + folder + ": ");
    }
    const std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int n = 1; n < 100; ++n) {
        const std::string target =
            inBackupFolder(historyPath, n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
        const auto there = files.identify(target);
        if (!there) {
            return there.err();
        }
        if (there.value()) {
            continue;
        }
        if (status moved = files.moveToNew(path, target); !moved.ok()) {
            return moved.error();
        }
        // The name it had is gone from its folder and the new one is in Backups: both on the
        // disk, or a power loss could leave it under neither. The move itself has happened, so a
        // flush that fails does not make it a failure.
        (void)files.flushFolder(folder);
        if (const std::string from = folderOf(path); !from.empty()) {
            (void)files.flushFolder(from);
        }
        return target;
    }
    return error{"could not find a free name for " + path + " in " + folder};
}

}  // namespace lumbrel
