#pragma once
// File operations on files held in memory, for long simulations: thousands of saves of a growing
// history would spend minutes in fsync on real files, and a record of every file name created
// would grow without end. Saves can be made to fail at one step, as a full disk or a file held
// open by another program makes them fail.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ledger/history/file_ops.h"

namespace lumbrel::testing {

class memoryFiles final : public fileOps {
public:
    enum class failure { none, create, write, replace };
    failure failing = failure::none;
    std::map<std::string, std::string, std::less<>> files;
    instant writtenAt = instant::utc(0);
    // A disk that takes its time (asleep, a network share, a large history flushed) and the
    // waits before a retry move a simulated clock on here; nothing is slept.
    std::function<void()> duringReplace;
    std::function<void(std::chrono::milliseconds)> whilePausing;

    result<readOutcome> readAll(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            return readOutcome{{}, error{"The system cannot find the file specified.", 2}, {}};
        }
        return readOutcome{found->second, std::nullopt, identityOf(path)};
    }

    status makeFolders(const std::string&) override { return {}; }

    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        exists = files.contains(path);
        if (exists) {
            return error{"The file exists.", 80};
        }
        if (failing == failure::create) {
            return error{"Access is denied.", 5};
        }
        // One size for every file's buffer: buffers that grow through many sizes would each stay
        // in AddressSanitizer's quarantine of freed memory and swell the process.
        files[path].reserve(bufferSize);
        identities_[path] = {0, 0, 1, ++lastIndex_};
        return std::unique_ptr<openFile>(std::make_unique<memoryFile>(*this, path));
    }

    void remove(const std::string& path) override {
        files.erase(path);
        identities_.erase(path);
    }

    status replaceFile(const std::string& from, const std::string& to) override {
        if (duringReplace) {
            duringReplace();
        }
        if (failing == failure::replace) {
            return error{"The process cannot access the file because it is being used by another process.", 32};
        }
        return rename(from, to);
    }

    result<std::optional<fileIdentity>> identify(const std::string& path) override {
        if (!files.contains(path)) {
            return std::optional<fileIdentity>{};
        }
        return std::optional<fileIdentity>{identityOf(path)};
    }
    bool isFolder(const std::string&) override { return true; }

    // Files in memory carry no time of their own: every one reads as written at `writtenAt`.
    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override {
        std::vector<folderFile> listed;
        const std::string prefix = folder + "\\";
        for (const auto& [path, bytes] : files) {
            if (path.starts_with(prefix) && path.find_first_of("\\/", prefix.size()) == std::string::npos) {
                listed.push_back({path.substr(prefix.size()), writtenAt});
            }
        }
        return listed;
    }
    // Backups are copies here: a hard link would be a second name for the same string.
    status linkOrCopy(const std::string& from, const std::string& to, bool& linked) override {
        linked = false;
        if (files.contains(to)) {
            return error{"The file exists.", 80};
        }
        const auto found = files.find(from);
        if (found == files.end()) {
            return error{"The system cannot find the file specified.", 2};
        }
        files[to] = found->second;
        identities_[to] = {0, ++lastWrite_, 1, ++lastIndex_};
        return {};
    }
    status moveToNew(const std::string& from, const std::string& to) override {
        if (files.contains(to)) {
            return error{"The file exists.", 80};
        }
        return rename(from, to);
    }
    bool isBriefLock(const error& e) override { return e.code == 5 || e.code == 32 || e.code == 33; }
    void pause(std::chrono::milliseconds wait) override {
        if (whilePausing) {
            whilePausing(wait);
        }
    }

private:
    static constexpr std::size_t bufferSize = std::size_t{512} << 10;

    fileIdentity identityOf(const std::string& path) {
        fileIdentity identity = identities_[path];
        identity.size = files[path].size();
        return identity;
    }
    void wrote(const std::string& path) { identities_[path].lastWrite = ++lastWrite_; }
    // A rename keeps the file's identity, as it does on disk.
    status rename(const std::string& from, const std::string& to) {
        const auto found = files.find(from);
        if (found == files.end()) {
            return error{"The system cannot find the file specified.", 2};
        }
        files[to] = std::move(found->second);
        files.erase(found);
        identities_[to] = identities_[from];
        identities_.erase(from);
        return {};
    }

    std::map<std::string, fileIdentity, std::less<>> identities_;
    std::uint64_t lastIndex_ = 0;
    std::int64_t lastWrite_ = 0;

    class memoryFile final : public openFile {
    public:
        memoryFile(memoryFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
        status write(std::string_view bytes) override {
            if (owner_.failing == failure::write) {
                return error{"There is not enough space on the disk.", 112};
            }
            owner_.files[path_].append(bytes);
            owner_.wrote(path_);
            return {};
        }
        status flush() override { return {}; }
        status close() override { return {}; }

    private:
        memoryFiles& owner_;
        std::string path_;
    };
};

}  // namespace lumbrel::testing
