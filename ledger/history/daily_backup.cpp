#include "ledger/history/daily_backup.h"

#include <filesystem>
#include <system_error>

#include "ledger/history/file_ops.h"

namespace lumbrel {

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8(const fs::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

error fsError(const std::string& what, const std::error_code& code) {
    return error{what + ": " + code.message(), code.value()};
}

void thin(const fs::path& folder, calendarDate today, std::vector<std::string>& removed) {
    std::error_code failed;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
        std::error_code kindFailed;
        if (it->is_regular_file(kindFailed)) {
            names.push_back(utf8(it->path().filename()));
        }
    }
    if (failed) {
        return;
    }
    for (const std::string& name : backupsToRemove(names, today)) {
        std::error_code removeFailed;
        if (fs::remove(folder / fsPath(name), removeFailed)) {
            removed.push_back(name);
        }
    }
}

}  // namespace

result<dailyBackup> keepDailyBackup(const std::string& historyPath, calendarDate today) {
    dailyBackup outcome;
    const fs::path history = fsPath(historyPath);
    std::error_code failed;
    if (!fs::is_regular_file(history, failed)) {
        return outcome;
    }
    const fs::path folder = fsPath(backupFolder(historyPath));
    const fs::path target = fsPath(backupPath(historyPath, today));
    fs::create_directories(folder, failed);
    if (failed) {
        return fsError("could not make the folder " + utf8(folder), failed);
    }
    if (!fs::exists(target, failed) && !failed) {
        fs::create_hard_link(history, target, failed);
        if (!failed) {
            outcome.linked = true;
        } else {
            const fs::path temporary = folder / fsPath(".backup-" + std::to_string(randomName()) + ".tmp");
            failed.clear();
            fs::copy_file(history, temporary, failed);
            if (!failed) {
                fs::rename(temporary, target, failed);
            }
            if (failed) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
                return fsError("could not keep the history as " + utf8(target), failed);
            }
        }
        outcome.made = true;
    } else if (failed) {
        return fsError("could not look for " + utf8(target), failed);
    }
    thin(folder, today, outcome.removed);
    return outcome;
}

result<std::string> moveIntoBackups(const std::string& path, const std::string& historyPath) {
    const fs::path folder = fsPath(backupFolder(historyPath));
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        return fsError("could not make the folder " + utf8(folder), failed);
    }
    const fs::path from = fsPath(path);
    const fs::path stem = from.stem();
    const fs::path extension = from.extension();
    for (int n = 1; n < 1000; ++n) {
        fs::path name = stem;
        if (n > 1) {
            name += fsPath(" (" + std::to_string(n) + ")");
        }
        name += extension;
        const fs::path target = folder / name;
        if (fs::exists(target, failed) || failed) {
            if (failed) {
                return fsError("could not look for " + utf8(target), failed);
            }
            continue;
        }
        // A rename in one folder tree of one volume: the copy's bytes are never rewritten.
        fs::rename(from, target, failed);
        if (failed) {
            return fsError("could not move " + path + " to " + utf8(target), failed);
        }
        return utf8(target);
    }
    return error{"could not find a free name for " + path + " in " + utf8(folder)};
}

}  // namespace lumbrel
