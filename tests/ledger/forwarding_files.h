/*
 * Passes a test's file calls to the object that systemFiles() gives, with the same arguments, and
 * returns its answer unchanged. A derived class overrides just the calls it wants to count, record
 * or make fail, and reaches the real work through real(). The one call not passed on is pause,
 * which returns at once.
 */
#pragma once
// The real file operations, every call handed on: a base for tests that watch or spoil a few.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ledger/history/file_ops.h"

namespace lumbrel::testing {

class forwardingFiles : public fileOps {
public:
    result<readOutcome> readAll(const std::string& path) override { return real().readAll(path); }
    result<openedToRead> openToRead(const std::string& path) override { return real().openToRead(path); }
    status readPart(const std::string& path, std::uint64_t from, std::uint64_t size, byteSink& out,
                    std::span<char> block) override {
        return real().readPart(path, from, size, out, block);
    }
    status makeFolders(const std::string& folder) override { return real().makeFolders(folder); }
    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        return real().createNew(path, exists);
    }
    void remove(const std::string& path) override { real().remove(path); }
    status replaceFile(const std::string& from, const std::string& to) override { return real().replaceFile(from, to); }
    result<std::optional<fileIdentity>> identify(const std::string& path) override { return real().identify(path); }
    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override { return real().filesWithTimes(folder); }
    bool isFolder(const std::string& path) override { return real().isFolder(path); }
    bool isBriefLock(const error& e) override { return real().isBriefLock(e); }
    // Code that waits between tries runs through them without delay; a test that needs the waits
    // can override this and record the durations.
    void pause(std::chrono::milliseconds) override {}  // never slept
    status moveToNew(const std::string& from, const std::string& to) override { return real().moveToNew(from, to); }
    status flushFolder(const std::string& folder) override { return real().flushFolder(folder); }
    status hardLink(const std::string& from, const std::string& to) override { return real().hardLink(from, to); }

protected:
    // Protected, so that an override in a derived class can make the real call before or after its
    // own part.
    static fileOps& real() { return systemFiles(); }
};

}  // namespace lumbrel::testing
