// The file operations of the backups and of the copies kept beside the history, for every
// platform: std::filesystem speaks UTF-16 to Windows and UTF-8 elsewhere.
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

}  // namespace

status fileOps::linkOrCopy(const std::string& from, const std::string& to, bool& linked) {
    linked = false;
    std::error_code failed;
    if (fs::exists(fsPath(to), failed) || failed) {
        return failed ? fsError("could not look for " + to, failed) : error{to + " exists already"};
    }
    fs::create_hard_link(fsPath(from), fsPath(to), failed);
    if (!failed) {
        linked = true;
        return {};
    }
    const fs::path temporary = fsPath(to).parent_path() / fsPath(".backup-" + std::to_string(randomName()) + ".tmp");
    failed.clear();
    fs::copy_file(fsPath(from), temporary, failed);
    if (failed) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fsError("could not copy " + from + " to " + to, failed);
    }
    if (status moved = moveToNew(utf8(temporary), to); !moved.ok()) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return moved;
    }
    return {};
}

status fileOps::moveToNew(const std::string& from, const std::string& to) {
    std::error_code failed;
    if (fs::exists(fsPath(to), failed) || failed) {
        return failed ? fsError("could not look for " + to, failed) : error{to + " exists already"};
    }
    fs::rename(fsPath(from), fsPath(to), failed);
    if (failed) {
        return fsError("could not move " + from + " to " + to, failed);
    }
    return {};
}

}  // namespace lumbrel
