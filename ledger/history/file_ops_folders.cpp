// The file operations of the backups and of the copies kept beside the history, for every
// platform: built from the platform's own steps, and std::filesystem (which speaks UTF-16 to
// Windows and UTF-8 elsewhere) where no step of the seam does it.
#include <filesystem>
#include <system_error>

#include "ledger/history/file_ops.h"

namespace lumbrel {

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

error fsError(const std::string& what, const std::error_code& code) {
    return error{what + ": " + code.message(), code.value()};
}

// Everything before the last separator ("/" for a folder in the root); empty when there is none.
std::string parentFolder(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    if (at == std::string::npos) {
        return {};
    }
    return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

// A name in the folder of `path`, joined with that path's own separator.
std::string besidePath(const std::string& path, const std::string& name) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? name : path.substr(0, at + 1) + name;
}

// Names tried for a temporary file before giving up; each clash draws another random number.
constexpr int temporaryNameAttempts = 100;

}  // namespace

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

status fileOps::flushFolder(const std::string&) {
    return {};
}

status fileOps::hardLink(const std::string& from, const std::string& to) {
    std::error_code failed;
    fs::create_hard_link(fsPath(from), fsPath(to), failed);
    if (failed) {
        return fsError("could not link " + to + " to " + from, failed);
    }
    return {};
}

status fileOps::makeFoldersDurably(const std::string& folder) {
    // The folders that are missing, deepest first.
    std::vector<std::string> missing;
    for (std::string at = folder; !at.empty() && !isFolder(at); at = parentFolder(at)) {
        missing.push_back(at);
        if (parentFolder(at) == at) {
            break;
        }
    }
    if (status made = makeFolders(folder); !made.ok()) {
        return made;
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (const std::string above = parentFolder(*made); !above.empty() && above != *made) {
            if (status flushed = flushFolder(above); !flushed.ok()) {
                return flushed;
            }
        }
    }
    return {};
}

result<std::string> fileOps::writeWhole(const std::vector<std::string>& targets,
                                        const std::function<status(openFile&)>& write) {
    if (targets.empty()) {
        return error{"no name to write to"};
    }
    std::unique_ptr<openFile> file;
    std::string temporary;
    for (int attempt = 0; !file; ++attempt) {
        temporary = besidePath(targets.front(), ".backup-" + std::to_string(randomName()) + ".tmp");
        bool exists = false;
        auto created = createNew(temporary, exists);
        if (created) {
            file = std::move(created.value());
        } else if (!exists || attempt + 1 == temporaryNameAttempts) {
            return created.err();
        }
    }
    status failed = write(*file);
    if (failed.ok()) {
        failed = file->flush();
    }
    const status closed = file->close();
    if (failed.ok()) {
        failed = closed;
    }
    if (!failed.ok()) {
        remove(temporary);
        return failed.error();
    }
    for (const std::string& target : targets) {
        const status moved = moveToNew(temporary, target);
        if (moved.ok()) {
            if (status flushed = flushFolder(parentFolder(target)); !flushed.ok()) {
                return flushed.error();
            }
            return target;
        }
        // Taken: by a file there before, or one that came meanwhile. Anything else ends it.
        const auto there = identify(target);
        if (!there || !there.value()) {
            remove(temporary);
            return moved.error();
        }
    }
    remove(temporary);
    return error{"no free name for " + targets.front() + ": " + std::to_string(targets.size()) + " are taken"};
}

status fileOps::linkOrCopy(const std::string& from, const std::string& to, bool& linked) {
    linked = false;
    const auto there = identify(to);
    if (!there) {
        return there.err();
    }
    if (there.value()) {
        return error{to + " exists already"};
    }
    if (hardLink(from, to).ok()) {
        linked = true;
        return flushFolder(parentFolder(to));
    }
    const auto copied = writeWhole({to}, [&](openFile& out) -> status {
        auto opened = openToRead(from);
        if (!opened) {
            return opened.err();
        }
        if (!opened.value().file) {
            return *opened.value().missing;
        }
        std::string block(std::size_t{1} << 16, '\0');
        for (;;) {
            const auto got = opened.value().file->read(block);
            if (!got) {
                return got.err();
            }
            if (got.value() == 0) {
                return {};
            }
            if (status wrote = out.write(std::string_view(block.data(), got.value())); !wrote.ok()) {
                return wrote;
            }
        }
    });
    if (!copied) {
        return copied.err().wrap("could not copy " + from + " to " + to + ": ");
    }
    return {};
}

}  // namespace lumbrel
