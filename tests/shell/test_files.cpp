/*
 * Gives tests a file system of their own: Windows paths are mapped into a fresh temporary folder
 * and the calls go on to systemFiles(). On the way, a test can make chosen steps fail, run hooks
 * just before a replace or an identify, and read back which paths were created or removed and
 * which pauses were asked for. The settings are read at the moment of each call, so a test can
 * change them between steps. Files from createNew() refer back to this object for their write and
 * close failures, so it must outlive them.
 */
#include "tests/shell/test_files.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace lumbrel::testing {

namespace {

// Turns a failure setting into a status: unset gives the empty status, which means success.
status injected(const std::optional<error>& failure) {
    return failure ? status(*failure) : status();
}

// Passes every call on to the real file and fails where the test says.
class failingFile final : public openFile {
public:
    failingFile(std::unique_ptr<openFile> real, const testFiles& owner) : real_(std::move(real)), owner_(owner) {}
    status write(std::string_view bytes) override {
        // An injected failure stops here, so none of the bytes reach the real file.
        if (owner_.writeFails) {
            return injected(owner_.writeFails);
        }
        return real_->write(bytes);
    }
    status flush() override { return real_->flush(); }
    status close() override {
        // The real file is closed first even when a failure is to be reported, so its handle is
        // not left open.
        const status closed = real_->close();
        return owner_.closeFails ? injected(owner_.closeFails) : closed;
    }

private:
    std::unique_ptr<openFile> real_;
    // A reference and not a copy, so a failure set after the file was opened still takes effect.
    const testFiles& owner_;
};

}  // namespace

testFiles::testFiles() {
    // A folder of its own per test: tests may run in parallel.
    std::random_device random;
    // create_directory returns false when the folder is already there, so a name in use leads to
    // another draw; other errors throw.
    do {
        root_ = std::filesystem::temp_directory_path() / ("lumbrel-shell-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(root_));
    // The user's profile as Windows makes it: the application-data folders are there, the
    // tracker's own folders are not.
    std::filesystem::create_directories(hostPath("C:\\Users\\user\\AppData\\Local"));
    std::filesystem::create_directories(hostPath("C:\\Users\\user\\AppData\\Roaming"));
}

testFiles::~testFiles() {
    // Taking the error code keeps a failed clean-up from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path testFiles::hostPath(const std::string& windowsPath) const {
    std::string relative = windowsPath;
    std::erase(relative, ':');
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return root_ / relative;
}

bool testFiles::exists(const std::string& windowsPath) const {
    return std::filesystem::exists(hostPath(windowsPath));
}

// A file that cannot be opened reads as an empty string; use exists() to tell it from an empty
// one.
std::string testFiles::read(const std::string& windowsPath) const {
    std::ifstream in(hostPath(windowsPath), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void testFiles::write(const std::string& windowsPath, const std::string& bytes) const {
    const std::filesystem::path host = hostPath(windowsPath);
    // Lets a test place a file in folders that nothing has made yet.
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

std::vector<std::string> testFiles::filesIn(const std::string& windowsFolder) const {
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error code, a folder that is missing gives an empty list instead of an exception.
    for (const auto& item : std::filesystem::directory_iterator(hostPath(windowsFolder), ignored)) {
        names.push_back(item.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted for tests to compare.
    std::sort(names.begin(), names.end());
    return names;
}

result<readOutcome> testFiles::readAll(const std::string& path) {
    return systemFiles().readAll(hostPath(path).string());
}

status testFiles::makeFolders(const std::string& folder) {
    if (makeFoldersFails) {
        return injected(makeFoldersFails);
    }
    return systemFiles().makeFolders(hostPath(folder).string());
}

result<std::unique_ptr<openFile>> testFiles::createNew(const std::string& path, bool& exists) {
    // Counts down: with namesTaken at 2, the first two calls report a taken name and the third
    // goes on to the checks below.
    if (namesTaken > 0) {
        --namesTaken;
        exists = true;
        return error{"The file exists."};
    }
    if (createFails) {
        exists = false;
        return *createFails;
    }
    auto real = systemFiles().createNew(hostPath(path).string(), exists);
    if (!real) {
        return real.err();
    }
    // Noted only after success and as the Windows path, so refused names do not appear.
    created.push_back(path);
    return std::unique_ptr<openFile>(std::make_unique<failingFile>(std::move(real.value()), *this));
}

void testFiles::remove(const std::string& path) {
    // Noted whether or not the file is there.
    removed.push_back(path);
    systemFiles().remove(hostPath(path).string());
}

status testFiles::replaceFile(const std::string& from, const std::string& to) {
    // Runs before the failure settings are looked at, so the hook can still decide how this same
    // call ends.
    if (duringReplace) {
        duringReplace();
    }
    // With briefLocks at 2, two calls fail with the sharing violation and the third gets past;
    // isBriefLock() recognizes that error.
    if (briefLocks > 0) {
        --briefLocks;
        return sharingViolation();
    }
    if (replaceFails) {
        return injected(replaceFails);
    }
    return systemFiles().replaceFile(hostPath(from).string(), hostPath(to).string());
}

result<std::vector<folderFile>> testFiles::filesWithTimes(const std::string& folder) {
    return systemFiles().filesWithTimes(hostPath(folder).string());
}

result<std::optional<fileIdentity>> testFiles::identify(const std::string& path) {
    // Gets the Windows path before the lookup, so what the hook changes on disk is what identify
    // sees.
    if (beforeIdentify) {
        beforeIdentify(path);
    }
    return systemFiles().identify(hostPath(path).string());
}

bool testFiles::isFolder(const std::string& path) {
    return systemFiles().isFolder(hostPath(path).string());
}

error testFiles::sharingViolation() {
    return error{"The process cannot access the file because it is being used by another process.", 32};
}

bool testFiles::isBriefLock(const error& e) {
    // Compares the code alone, 32; the message plays no part.
    return e.code == sharingViolation().code;
}

void testFiles::pause(std::chrono::milliseconds wait) {
    // Only noted, with no real waiting, so retries cost a test no time.
    pauses.push_back(wait);
}

status testFiles::linkOrCopy(const std::string& from, const std::string& to, bool& linked) {
    // On this early return linked keeps whatever value the caller gave it.
    if (linkOrCopyFails) {
        return *linkOrCopyFails;
    }
    return systemFiles().linkOrCopy(hostPath(from).string(), hostPath(to).string(), linked);
}

status testFiles::moveToNew(const std::string& from, const std::string& to) {
    if (moveFails) {
        return *moveFails;
    }
    return systemFiles().moveToNew(hostPath(from).string(), hostPath(to).string());
}

status testFiles::flushFolder(const std::string& folder) {
    return systemFiles().flushFolder(hostPath(folder).string());
}

}  // namespace lumbrel::testing
