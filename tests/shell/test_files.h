#pragma once
// The real file operations on a temporary folder, with a failure switch for every step. Paths are
// Windows paths, as the tracker builds them ("C:\Users\...\history.json"); they are mapped into
// the temporary folder ("<root>/C/Users/.../history.json").

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ledger/history/file_ops.h"

namespace lumbrel::testing {

class testFiles final : public fileOps {
public:
    testFiles();
    ~testFiles() override;
    testFiles(const testFiles&) = delete;
    testFiles& operator=(const testFiles&) = delete;

    // Failures injected at each step; none by default.
    std::optional<error> makeFoldersFails;
    std::optional<error> createFails;
    std::optional<error> writeFails;
    std::optional<error> closeFails;
    std::optional<error> replaceFails;
    int namesTaken = 0;  // createNew reports this many names in a row as taken
    // replaceFile fails this many times in a row as if another program held the file a moment.
    int briefLocks = 0;
    // Runs at the start of every replacement: a disk that takes its time (asleep, a network
    // share, a large history flushed) moves the test's clock on here.
    std::function<void()> duringReplace;
    // Runs right before each look at a file's identity, as another program writing it might.
    std::function<void(const std::string& path)> beforeIdentify;

    std::vector<std::chrono::milliseconds> pauses;  // every wait before a retry, not slept

    std::vector<std::string> created;  // paths of the files createNew made
    std::vector<std::string> removed;

    std::filesystem::path hostPath(const std::string& windowsPath) const;
    bool exists(const std::string& windowsPath) const;
    std::string read(const std::string& windowsPath) const;
    void write(const std::string& windowsPath, const std::string& bytes) const;
    // Every file under the folder, by name.
    std::vector<std::string> filesIn(const std::string& windowsFolder) const;

    result<readOutcome> readAll(const std::string& path) override;
    status makeFolders(const std::string& folder) override;
    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override;
    void remove(const std::string& path) override;
    status replaceFile(const std::string& from, const std::string& to) override;
    result<std::optional<fileIdentity>> identify(const std::string& path) override;
    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override;
    bool isFolder(const std::string& path) override;
    bool isBriefLock(const error& e) override;
    void pause(std::chrono::milliseconds wait) override;
    status linkOrCopy(const std::string& from, const std::string& to, bool& linked) override;
    status moveToNew(const std::string& from, const std::string& to) override;
    status flushFolder(const std::string& folder) override;
    std::optional<error> linkOrCopyFails;  // a backup that cannot be made (full disk, no rights)
    std::optional<error> moveFails;        // a file that cannot be moved (held open, no rights)

    // The error of a brief lock, as a sharing violation reads on Windows.
    static error sharingViolation();

private:
    std::filesystem::path root_;
};

}  // namespace lumbrel::testing
