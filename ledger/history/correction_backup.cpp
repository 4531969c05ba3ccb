#include "ledger/history/correction_backup.h"

#include <memory>

#include "ledger/history/backups.h"
#include "ledger/time/date_text.h"

namespace lumbrel {

namespace {

// Two copies kept within the same second get a number; past this many something else is wrong.
constexpr int maxNumberedNames = 100;

std::string numbered(const std::string& name, int n) {
    if (n == 1) {
        return name;
    }
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return stem + " (" + std::to_string(n) + ")" + extension;
}

}  // namespace

std::string correctionBackupName(const instant& at) {
    return "history " + fileStampText(civilOf(toLocal(at))) + ".json";
}

result<std::string> keepCorrectionBackup(const std::string& historyPath, const std::string& name,
                                         std::string_view bytes, fileOps& files) {
    if (status failed = files.makeFolders(backupFolder(historyPath)); !failed.ok()) {
        return failed.error();
    }
    for (int n = 1;; ++n) {
        const std::string target = inBackupFolder(historyPath, numbered(name, n));
        bool exists = false;
        auto created = files.createNew(target, exists);
        if (!created) {
            if (exists && n < maxNumberedNames) {
                continue;
            }
            return created.err();
        }
        std::unique_ptr<openFile> file = std::move(created.value());
        status failed = file->write(bytes);
        if (failed.ok()) {
            failed = file->flush();
        }
        const status closed = file->close();
        if (failed.ok() && !closed.ok()) {
            failed = closed;
        }
        if (!failed.ok()) {
            files.remove(target);
            return failed.error();
        }
        return target;
    }
}

}  // namespace lumbrel
