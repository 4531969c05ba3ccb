/*
 * Names a copy of the history by the moment of its correction and writes it as a new file in the
 * Backups folder. The candidate names are prepared here; fileOps::writeWhole takes the first free
 * one.
 */
#include "ledger/history/correction_backup.h"

#include <vector>

#include "ledger/history/backups.h"
#include "ledger/time/date_text.h"

namespace lumbrel {

namespace {

// Two copies kept within the same second get a number; past this many something else is wrong.
constexpr int maxNumberedNames = 100;

// The number goes before the last dot, so "a.b.json" with n = 3 gives "a.b (3).json"; a name
// without a dot gets it at its end.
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
    if (status failed = files.makeFoldersDurably(backupFolder(historyPath)); !failed.ok()) {
        return failed.error();
    }
    // The bare name comes first, then (2) to (99), in the order they are tried.
    std::vector<std::string> targets;
    for (int n = 1; n < maxNumberedNames; ++n) {
        targets.push_back(inBackupFolder(historyPath, numbered(name, n)));
    }
    return files.writeWhole(targets, [bytes](openFile& file) { return file.write(bytes); });
}

}  // namespace lumbrel
