/*
 * Carries out the file operations with POSIX calls, turning failures into errors that hold the
 * action, the path and the errno code. Descriptors from open live in an owner that closes them on
 * every way out. Reading a whole file goes through openToRead and readToEnd. A new file lasts
 * through a power loss only if its steps keep their order: write, flush, close, move, then flush
 * the folder. replaceFile does the last two itself; moveToNew leaves the folder to its caller.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "ledger/history/file_ops.h"

namespace lumbrel {

namespace {

// "open /path/history.json: No such file or directory"
error systemError(std::string_view action, const std::string& path, int code = errno) {
    // errno is read as the default argument, at the call, before the strings built here can change
    // it. Call this straight after the failed call, or pass the code.
    return error{std::string(action) + " " + path + ": " + std::strerror(code), code};
}

// Owns a file descriptor; closing twice is impossible by construction.
class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor& operator=(descriptor&&) = delete;
    ~descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // close(2)'s own result; the descriptor is released whatever it says.
    int release() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

class posixFile final : public openFile {
public:
    posixFile(descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    status write(std::string_view bytes) override {
        // One call may take fewer bytes than offered, so the rest is offered again; a signal
        // (EINTR) just repeats the call. An error can leave the first part of the bytes in the
        // file.
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return systemError("write", path_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    status flush() override {
        if (::fsync(fd_.get()) != 0) {
            return systemError("sync", path_);
        }
        return {};
    }

    // A second close is a success, as the first one left -1 behind. Whoever needs to hear of a
    // failed close must call this, as the destructor drops the result.
    status close() override {
        if (fd_.get() < 0) {
            return {};
        }
        if (fd_.release() != 0) {
            return systemError("close", path_);
        }
        return {};
    }

private:
    descriptor fd_;
    std::string path_;
};

// The time is counted in nanoseconds: 5 s and 7 ns give 5'000'000'007.
fileIdentity identityOf(const struct stat& info) {
    return fileIdentity{.size = static_cast<std::uint64_t>(info.st_size),
                        .lastWrite = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                        .volume = static_cast<std::uint64_t>(info.st_dev),
                        .index = static_cast<std::uint64_t>(info.st_ino)};
}

class posixReadingFile final : public readingFile {
public:
    posixReadingFile(descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    result<std::size_t> read(std::span<char> room) override {
        // Gives what one call brings, perhaps less than the room; 0 means the end of the file, so
        // an empty room would look like the end.
        for (;;) {
            const ssize_t got = ::read(fd_.get(), room.data(), room.size());
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return systemError("read", path_);
            }
        }
    }

    result<fileIdentity> identify() override {
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0) {
            return systemError("stat", path_);
        }
        return identityOf(info);
    }

private:
    descriptor fd_;
    std::string path_;
};

// A bare name lies in the current folder, so it gives ".", which can be opened and flushed; "/a"
// gives "/".
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

class posixFiles final : public fileOps {
public:
    result<openedToRead> openToRead(const std::string& path) override {
        descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            // A missing file or folder is an answer here, not a failure. Other codes, such as a
            // refused permission, are errors.
            if (errno == ENOENT || errno == ENOTDIR) {
                return openedToRead{.file = nullptr, .missing = systemError("open", path), .identity = {}};
            }
            return systemError("open", path);
        }
        // Asked of the open descriptor rather than the path, so that the identity belongs to the
        // file being read even if another one takes its name meanwhile.
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) {
            return systemError("stat", path);
        }
        // A device or a pipe has no end to read to, or no size to bound the reading by (/dev/zero
        // gives bytes for ever). A folder opens, and reading it fails in words of its own.
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            return error{path + " is not a regular file"};
        }
        (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        return openedToRead{.file = std::make_unique<posixReadingFile>(std::move(fd), path),
                            .missing = std::nullopt,
                            .identity = identityOf(info)};
    }

    result<readOutcome> readAll(const std::string& path) override {
        auto opened = posixFiles::openToRead(path);
        if (!opened) {
            return opened.err();
        }
        return readToEnd(std::move(opened.value()));
    }

    status readPart(const std::string& path, std::uint64_t from, std::uint64_t size, byteSink& out,
                    std::span<char> block) override {
        descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            return systemError("open", path);
        }
        // With a block of 1 MiB, 2.5 MiB are asked for as 1, 1 and 0.5 MiB; a shorter read just
        // moves `from` on by what came. Pieces are handed over as they are read, so `out` may
        // already hold the beginning when an error follows.
        while (size > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size()));
            const ssize_t got = ::pread(fd.get(), block.data(), want, static_cast<off_t>(from));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return systemError("read", path);
            }
            // An empty block would also get 0 here and be told as a file too short.
            if (got == 0) {
                return error{path + " ends before the part asked for"};
            }
            if (status failed = out.write(std::string_view(block.data(), static_cast<std::size_t>(got))); !failed.ok()) {
                return failed;
            }
            from += static_cast<std::uint64_t>(got);
            size -= static_cast<std::uint64_t>(got);
        }
        return {};
    }

    status makeFolders(const std::string& folder) override {
        if (folder.empty()) {
            return {};
        }
        // Each prefix ending before a slash, then the folder itself.
        for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
            // "/a/b" is made as "/a", then "/a/b"; the search starts at 1 so that a leading slash
            // gives no empty prefix. In the last round `end` is npos, and substr takes the whole
            // path.
            const std::string prefix = folder.substr(0, end);
            if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
                return systemError("mkdir", prefix);
            }
            if (end == std::string::npos) {
                break;
            }
        }
        // EEXIST above is also what a plain file of that name gives, so the result is checked: it
        // must be a folder, or a link to one.
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            return systemError("mkdir", folder);
        }
        if (!S_ISDIR(info.st_mode)) {
            return systemError("mkdir", folder, ENOTDIR);
        }
        return {};
    }

    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        // O_EXCL makes looking and creating one step, so two programs drawing the same name cannot
        // both get it.
        descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        exists = fd.get() < 0 && errno == EEXIST;
        if (fd.get() < 0) {
            return systemError("open", path);
        }
        return std::unique_ptr<openFile>(std::make_unique<posixFile>(std::move(fd), path));
    }

    void remove(const std::string& path) override { ::unlink(path.c_str()); }

    status replaceFile(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            return systemError("rename " + from, to);
        }
        // The rename is durable only once the folder's entry is on disk.
        return flushFolder(parentOf(to));
    }

    status moveToNew(const std::string& from, const std::string& to) override {
        // The check for `to` and the move are one step, so a file that appears meanwhile is not
        // written over.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        // These codes can mean that the rename flag is not supported; others, such as EEXIST for a
        // taken name, are final.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return systemError("rename " + from, to);
        }
        // A file system without that rename (some network and FUSE ones): a second name, which
        // is never made over a file, then the first one removed.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return systemError("link " + from, to);
        }
        // The file must not stay under both names, or a caller told of a failure would find a new
        // file at `to`. The error is built before the second unlink can change errno.
        if (::unlink(from.c_str()) != 0) {
            const error failed = systemError("unlink", from);
            ::unlink(to.c_str());
            return failed;
        }
        return {};
    }

    status flushFolder(const std::string& folder) override {
        descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) {
            return systemError("open", folder);
        }
        // Some file systems cannot sync a folder (EINVAL); they have no other way to be asked.
        if (::fsync(fd.get()) != 0 && errno != EINVAL) {
            return systemError("sync", folder);
        }
        return {};
    }

    result<std::optional<fileIdentity>> identify(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                return std::optional<fileIdentity>();
            }
            return systemError("stat", path);
        }
        return std::optional<fileIdentity>(identityOf(info));
    }

    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            return systemError("open", folder);
        }
        std::vector<folderFile> found;
        // "." and ".." are dropped as folders, and a file removed since readdir named it fails the
        // fstatat and is skipped. The order is the file system's own.
        while (const dirent* item = ::readdir(listing)) {
            struct stat info {};
            // Links are not followed: only a file that lies in the folder itself is listed.
            if (::fstatat(::dirfd(listing), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
                continue;
            }
            found.push_back(folderFile{item->d_name, instant::utc(info.st_mtim.tv_sec, static_cast<std::int32_t>(info.st_mtim.tv_nsec))});
        }
        ::closedir(listing);
        return found;
    }

    bool isFolder(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // POSIX has no mandatory locks that a rename could run into.
    bool isBriefLock(const error&) override { return false; }

    void pause(std::chrono::milliseconds wait) override { std::this_thread::sleep_for(wait); }
};

}  // namespace

char nativeSeparator() { return '/'; }

fileOps& systemFiles() {
    static posixFiles files;
    return files;
}

// A number may come up twice; writeWhole then gets `exists` from createNew and draws again.
std::uint32_t randomName() {
    static std::random_device source;
    return static_cast<std::uint32_t>(source());
}

}  // namespace lumbrel
