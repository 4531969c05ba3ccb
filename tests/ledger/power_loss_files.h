#pragma once
// A disk that can lose its power at any moment. The file operations work on files in memory and
// record every step that changes the disk; afterwards every state that a power loss could leave
// behind is rebuilt from the record:
//
// - a file's bytes are those of its last flush (none before it: a file that was never flushed is
//   empty after the loss, however much was written to it);
// - a folder's own changes (names made, moved or removed in it) are kept in their order, but only
//   those before the folder's last flush are sure to be there: any number of the later ones may
//   be lost, each folder on its own (the changes to two folders are not ordered with each other)
//   or, in a file system with one journal, the changes of all folders up to one moment.
//
// Paths are POSIX paths: "/" separates, and "/" is the root.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ledger/history/file_ops.h"

namespace lumbrel::testing {

class powerLossFiles final : public fileOps {
public:
    // The disk before the run, all of it on the disk: folders (with their parents) and files.
    void haveFolder(const std::string& path) {
        for (std::string at = path; !at.empty(); at = parentOf(at)) {
            initialFolders_.insert(at);
            live_.folders.insert(at);
            if (at == "/") {
                break;
            }
        }
    }
    void haveFile(const std::string& path, const std::string& bytes) {
        haveFolder(parentOf(path));
        const int inode = newInode(bytes);
        flushedInitially_[inode] = bytes;
        live_.files[path] = inode;
        initialFiles_[path] = inode;
    }

    // A file as the disk shows it after a power loss.
    struct leftFile {
        int inode = 0;
        std::string bytes;
    };
    using diskImage = std::map<std::string, leftFile>;

    // Calls `check` with every state that a power loss after any number of the recorded steps may
    // leave, in both models; it gives what is wrong, or nothing. Gives the first complaints with
    // the crash point and the steps before it, and counts the states checked.
    struct verdict {
        std::size_t states = 0;
        std::vector<std::string> complaints;
    };
    verdict everyPowerLoss(const std::function<std::optional<std::string>(const diskImage&, bool allSteps)>& check) const;

    // What a file written in the run holds at its end: whole.
    const std::string& wholeBytes(int inode) const { return inodes_.at(inode); }
    // The files as they are at the end of the run, with no power lost.
    std::map<std::string, std::string> liveFiles() const {
        std::map<std::string, std::string> out;
        for (const auto& [path, inode] : live_.files) {
            out[path] = inodes_.at(inode);
        }
        return out;
    }
    std::size_t steps() const { return steps_.size(); }

    // The file operations.
    result<readOutcome> readAll(const std::string& path) override {
        const auto found = live_.files.find(path);
        if (found == live_.files.end()) {
            return readOutcome{{}, error{"open " + path + ": No such file or directory", 2}, {}};
        }
        return readOutcome{inodes_.at(found->second), std::nullopt, identityOf(found->second)};
    }
    status makeFolders(const std::string& folder) override {
        std::vector<std::string> missing;
        for (std::string at = folder; !live_.folders.contains(at); at = parentOf(at)) {
            if (live_.files.contains(at)) {
                return error{"mkdir " + at + ": Not a directory", 20};
            }
            missing.push_back(at);
        }
        for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
            live_.folders.insert(*made);
            record(step::makeFolder, *made);
        }
        return {};
    }
    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        exists = live_.files.contains(path) || live_.folders.contains(path);
        if (exists) {
            return error{"open " + path + ": File exists", 17};
        }
        if (!live_.folders.contains(parentOf(path))) {
            return error{"open " + path + ": No such file or directory", 2};
        }
        const int inode = newInode({});
        live_.files[path] = inode;
        record(step::create, path, inode);
        return std::unique_ptr<openFile>(std::make_unique<recordedFile>(*this, inode));
    }
    void remove(const std::string& path) override {
        if (live_.files.erase(path) > 0) {
            record(step::remove, path);
        }
    }
    // Both platforms' replacement waits until the move is on the disk: the folder is flushed.
    status replaceFile(const std::string& from, const std::string& to) override {
        if (status moved = move(from, to, true); !moved.ok()) {
            return moved;
        }
        record(step::flushFolder, parentOf(to));
        return {};
    }
    // As POSIX moves it: the move is on the disk only once the folder is flushed.
    status moveToNew(const std::string& from, const std::string& to) override { return move(from, to, false); }
    status flushFolder(const std::string& folder) override {
        if (!live_.folders.contains(folder)) {
            return error{"open " + folder + ": No such file or directory", 2};
        }
        record(step::flushFolder, folder);
        return {};
    }
    // A volume without hard links, so that copies are written through the steps above.
    status hardLink(const std::string&, const std::string& to) override {
        return error{"link " + to + ": Operation not permitted", 1};
    }
    result<std::optional<fileIdentity>> identify(const std::string& path) override {
        const auto found = live_.files.find(path);
        if (found == live_.files.end()) {
            return std::optional<fileIdentity>{};
        }
        return std::optional<fileIdentity>{identityOf(found->second)};
    }
    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override {
        std::vector<folderFile> listed;
        for (const auto& [path, inode] : live_.files) {
            if (parentOf(path) == folder) {
                listed.push_back({nameOf(path), instant::utc(0)});
            }
        }
        return listed;
    }
    bool isFolder(const std::string& path) override { return live_.folders.contains(path); }
    bool isBriefLock(const error&) override { return false; }
    void pause(std::chrono::milliseconds) override {}

    static std::string parentOf(const std::string& path) {
        const std::size_t at = path.find_last_of('/');
        if (at == std::string::npos) {
            return {};
        }
        return at == 0 ? "/" : path.substr(0, at);
    }
    static std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

private:
    struct step {
        enum what { makeFolder, create, write, flushFile, move, remove, flushFolder };
        what kind;
        std::string path;       // the folder or file; for a move, where it goes
        std::string from;       // a move's old path
        int inode = 0;          // create, write, flushFile, move
        std::string flushed;    // flushFile: the file's bytes at the flush
    };

    // One folder's change: entries added (a name for a file, or for a folder when the inode is 0)
    // and names taken out, together, as one rename in one folder is.
    struct change {
        std::size_t stepIndex = 0;
        std::string folder;
        std::vector<std::pair<std::string, int>> added;
        std::vector<std::string> removed;
    };

    struct liveDisk {
        std::set<std::string> folders;
        std::map<std::string, int> files;  // path -> inode
    };

    class recordedFile final : public openFile {
    public:
        recordedFile(powerLossFiles& disk, int inode) : disk_(disk), inode_(inode) {}
        status write(std::string_view bytes) override {
            disk_.inodes_[inode_].append(bytes);
            ++disk_.writes_[inode_];
            disk_.record(step::write, {}, inode_);
            return {};
        }
        status flush() override {
            disk_.record(step::flushFile, {}, inode_, {}, disk_.inodes_[inode_]);
            return {};
        }
        status close() override { return {}; }

    private:
        powerLossFiles& disk_;
        int inode_;
    };

    int newInode(const std::string& bytes) {
        inodes_.push_back(bytes);
        writes_.push_back(0);
        return static_cast<int>(inodes_.size()) - 1;
    }
    fileIdentity identityOf(int inode) const {
        return {.size = inodes_.at(inode).size(), .lastWrite = writes_.at(inode), .volume = 1,
                .index = static_cast<std::uint64_t>(inode) + 1};
    }
    void record(step::what kind, std::string path, int inode = 0, std::string from = {}, std::string flushed = {}) {
        steps_.push_back(step{kind, std::move(path), std::move(from), inode, std::move(flushed)});
    }

    status move(const std::string& from, const std::string& to, bool replacing) {
        const auto found = live_.files.find(from);
        if (found == live_.files.end()) {
            return error{"rename " + from + ": No such file or directory", 2};
        }
        if (live_.folders.contains(to) || (!replacing && live_.files.contains(to))) {
            return error{"rename " + from + " " + to + ": File exists", 17};
        }
        if (!live_.folders.contains(parentOf(to))) {
            return error{"rename " + from + " " + to + ": No such file or directory", 2};
        }
        const int inode = found->second;
        live_.files.erase(found);
        live_.files[to] = inode;
        record(step::move, to, inode, from);
        return {};
    }

    // The folder changes of the first `count` steps, in order.
    std::vector<change> changesOf(std::size_t count) const {
        std::vector<change> changes;
        for (std::size_t i = 0; i < count; ++i) {
            const step& s = steps_[i];
            switch (s.kind) {
                case step::makeFolder:
                    changes.push_back({i, parentOf(s.path), {{nameOf(s.path), 0}}, {}});
                    break;
                case step::create:
                    changes.push_back({i, parentOf(s.path), {{nameOf(s.path), s.inode}}, {}});
                    break;
                case step::move:
                    if (parentOf(s.from) == parentOf(s.path)) {
                        changes.push_back({i, parentOf(s.path), {{nameOf(s.path), s.inode}}, {nameOf(s.from)}});
                    } else {
                        changes.push_back({i, parentOf(s.path), {{nameOf(s.path), s.inode}}, {}});
                        changes.push_back({i, parentOf(s.from), {}, {nameOf(s.from)}});
                    }
                    break;
                case step::remove:
                    changes.push_back({i, parentOf(s.path), {}, {nameOf(s.path)}});
                    break;
                case step::write:
                case step::flushFile:
                case step::flushFolder:
                    break;
            }
        }
        return changes;
    }

    // The disk after a power loss after `count` steps, keeping the folder changes `kept` says.
    diskImage imageOf(std::size_t count, const std::vector<change>& changes, const std::vector<bool>& kept) const {
        // Each folder's names: those it had before the run, then its kept changes in order.
        std::map<std::string, std::map<std::string, int>> names;
        for (const std::string& folder : initialFolders_) {
            if (folder != "/") {
                names[parentOf(folder)][nameOf(folder)] = 0;
            }
        }
        for (const auto& [path, inode] : initialFiles_) {
            names[parentOf(path)][nameOf(path)] = inode;
        }
        for (std::size_t c = 0; c < changes.size(); ++c) {
            if (!kept[c]) {
                continue;
            }
            auto& in = names[changes[c].folder];
            for (const std::string& gone : changes[c].removed) {
                in.erase(gone);
            }
            for (const auto& [name, inode] : changes[c].added) {
                in[name] = inode;
            }
        }
        // The bytes of each file as of its last flush.
        std::map<int, std::string> bytes = flushedInitially_;
        for (std::size_t i = 0; i < count; ++i) {
            if (steps_[i].kind == step::flushFile) {
                bytes[steps_[i].inode] = steps_[i].flushed;
            }
        }
        // What can be reached from the root.
        diskImage image;
        std::vector<std::string> folders{"/"};
        while (!folders.empty()) {
            const std::string folder = folders.back();
            folders.pop_back();
            for (const auto& [name, inode] : names[folder]) {
                const std::string path = (folder == "/" ? "/" : folder + "/") + name;
                if (inode == 0) {
                    folders.push_back(path);
                } else {
                    image[path] = {inode, bytes[inode]};
                }
            }
        }
        return image;
    }

    std::vector<std::string> inodes_{std::string()};  // inode 0 stands for a folder
    std::vector<std::int64_t> writes_{0};
    std::map<int, std::string> flushedInitially_;
    std::set<std::string> initialFolders_;
    std::map<std::string, int> initialFiles_;
    liveDisk live_;
    std::vector<step> steps_;

public:
    // The record, one line a step, for a complaint.
    std::string stepsText(std::size_t count) const {
        std::string text;
        for (std::size_t i = 0; i < count && i < steps_.size(); ++i) {
            const step& s = steps_[i];
            const char* names[] = {"make folder", "create", "write", "flush", "move", "remove", "flush folder"};
            text += "  " + std::to_string(i + 1) + ". " + names[s.kind] + " " +
                    (s.kind == step::move ? s.from + " -> " : std::string()) + s.path +
                    (s.inode > 0 ? " (file " + std::to_string(s.inode) + ")" : std::string()) + "\n";
        }
        return text;
    }
};

inline powerLossFiles::verdict powerLossFiles::everyPowerLoss(
    const std::function<std::optional<std::string>(const diskImage&, bool allSteps)>& check) const {
    verdict v;
    const auto judge = [&](std::size_t count, const std::vector<change>& changes, const std::vector<bool>& kept,
                           const std::string& model) {
        ++v.states;
        const auto wrong = check(imageOf(count, changes, kept), count == steps_.size());
        if (wrong && v.complaints.size() < 5) {
            std::string lost;
            for (std::size_t c = 0; c < changes.size(); ++c) {
                if (!kept[c]) {
                    lost += " " + std::to_string(changes[c].stepIndex + 1);
                }
            }
            v.complaints.push_back(*wrong + "\n after step " + std::to_string(count) + " (" + model +
                                   "), folder changes lost from steps:" + (lost.empty() ? " none" : lost) + "\n" +
                                   stepsText(count));
        }
    };
    for (std::size_t count = 0; count <= steps_.size(); ++count) {
        const std::vector<change> changes = changesOf(count);
        // Per folder: the changes after the folder's last flush, any number of them kept.
        std::map<std::string, std::vector<std::size_t>> open;  // folder -> its changes not flushed
        for (std::size_t c = 0; c < changes.size(); ++c) {
            open[changes[c].folder].push_back(c);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (steps_[i].kind == step::flushFolder) {
                auto& pending = open[steps_[i].path];
                std::erase_if(pending, [&](std::size_t c) { return changes[c].stepIndex < i; });
            }
        }
        std::vector<std::pair<std::string, std::vector<std::size_t>>> folders(open.begin(), open.end());
        std::vector<std::size_t> keep(folders.size(), 0);  // how many of each folder's open changes stay
        for (;;) {
            std::vector<bool> kept(changes.size(), true);
            for (std::size_t f = 0; f < folders.size(); ++f) {
                for (std::size_t k = keep[f]; k < folders[f].second.size(); ++k) {
                    kept[folders[f].second[k]] = false;
                }
            }
            judge(count, changes, kept, "each folder on its own");
            std::size_t f = 0;
            while (f < folders.size() && keep[f] == folders[f].second.size()) {
                keep[f++] = 0;
            }
            if (f == folders.size()) {
                break;
            }
            ++keep[f];
        }
        // One journal: every folder's changes up to one moment after the last flush of a folder.
        std::size_t sure = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (steps_[i].kind == step::flushFolder) {
                sure = i;
            }
        }
        for (std::size_t until = sure; until <= count; ++until) {
            std::vector<bool> kept(changes.size());
            for (std::size_t c = 0; c < changes.size(); ++c) {
                kept[c] = changes[c].stepIndex < until;
            }
            judge(count, changes, kept, "one journal");
        }
    }
    return v;
}

}  // namespace lumbrel::testing
