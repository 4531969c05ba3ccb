#pragma once
// The file operations that loading, saving and exporting need. The real ones are per platform
// (file_ops_posix.cpp, file_ops_windows.cpp); tests wrap them to inject a failure at any step.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/byte_sink.h"
#include "ledger/base/byte_source.h"
#include "ledger/base/result.h"
#include "ledger/time/instant.h"

namespace lumbrel {

// An open file; closed by close() or, if never closed, by the destructor.
class openFile : public byteSink {
public:
    virtual status flush() = 0;                         // to the disk (fsync / FlushFileBuffers)
    virtual status close() = 0;
};

// Tells one version of a file from another without reading it: a file written anew, replaced by
// a rename or restored from a backup differs in at least one of these.
struct fileIdentity {
    std::uint64_t size = 0;
    std::int64_t lastWrite = 0;  // in the platform's own units
    std::uint64_t volume = 0;
    std::uint64_t index = 0;     // inode; Win32 file index
    bool operator==(const fileIdentity&) const = default;
};

// A file open to be read from its start, block after block.
class readingFile : public byteSource {
public:
    // The identity of the open file as it is now: compared with the one it was opened with, it
    // tells whether the file changed while it was read.
    virtual result<fileIdentity> identify() = 0;
};

struct openedToRead {
    std::unique_ptr<readingFile> file;  // none when the file is missing
    std::optional<error> missing;       // as readOutcome::missing
    fileIdentity identity;              // as the file was opened
};

struct readOutcome {
    std::string bytes;
    // The file or a folder on its way does not exist (ENOENT, ENOTDIR; Win32 2, 3): the system's
    // error, for a caller that cannot take this for a file not made yet.
    std::optional<error> missing;
    fileIdentity identity;  // of the file read, when it was there
};

// A plain file directly in a folder, as a listing finds it.
struct folderFile {
    std::string name;   // without the folder
    instant lastWrite;  // on the wall clock, in UTC
};

class fileOps {
public:
    virtual ~fileOps() = default;
    virtual result<readOutcome> readAll(const std::string& path) = 0;
    // The file at `path` open to be read block by block, with the same errors as readAll. Where a
    // platform or a test has no such read, the file is read whole with readAll and handed on from
    // memory.
    virtual result<openedToRead> openToRead(const std::string& path);
    // Hands bytes [from, from + size) of the file at `path` to `out`, read into the caller's `block`
    // (not empty) piece by piece; an error when the file holds fewer. The caller keeps the block
    // from one read to the next, so repeated reads allocate nothing. Where a platform or a test has
    // no such read, an error: callers that use it to spare work have another way.
    virtual status readPart(const std::string& path, std::uint64_t from, std::uint64_t size, byteSink& out,
                            std::span<char> block);
    // The folder and every missing parent; owner-only (0700) where the platform applies it.
    virtual status makeFolders(const std::string& folder) = 0;
    // A new file that did not exist (never opens an existing one), read-write, 0600 where applied.
    // `exists` is set when the name was taken, so the caller can draw another name.
    virtual result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) = 0;
    virtual void remove(const std::string& path) = 0;  // result ignored by every caller
    // Atomically moves `from` over `to` and waits until the move is on disk.
    virtual status replaceFile(const std::string& from, const std::string& to) = 0;

    // The identity of the file at `path` as it is now; none when there is no file there.
    virtual result<std::optional<fileIdentity>> identify(const std::string& path) = 0;
    // The plain files directly in `folder`: no folders, links, junctions or devices. Where a
    // platform or a test has no listing, none.
    virtual result<std::vector<folderFile>> filesWithTimes(const std::string& folder);
    // The names of those files.
    result<std::vector<std::string>> listFiles(const std::string& folder);
    // Whether `path` names a folder that can be reached now.
    virtual bool isFolder(const std::string& path) = 0;
    // Whether a failure may come from another program holding the file for a moment (a scanner,
    // an indexer, a sync client), so that trying again shortly may succeed.
    virtual bool isBriefLock(const error& e) = 0;
    // Waits before such a retry. Tests count the waits instead of sleeping.
    virtual void pause(std::chrono::milliseconds wait) = 0;

    // For the backups and the copies kept beside the history. A file that a power loss may cut
    // off is never under a name that someone will look for: it is written under a temporary
    // name, flushed, then moved to its name with moveToNew, and the folder flushed.
    //
    // Moves `from` to `to` in one step and never over a file: when `to` exists it is an error and
    // nothing moves. On Windows the call returns once the move is on the disk (write-through);
    // elsewhere flushFolder does that.
    virtual status moveToNew(const std::string& from, const std::string& to);
    // Writes a folder's own changes (names made, moved or removed in it) to the disk, so that they
    // survive a power loss. A file system that cannot flush a folder is no error: it writes its
    // names in order, or not at all. Files in memory have nothing to flush.
    virtual status flushFolder(const std::string& folder);
    // `to` as a second name of the file `from`; an error where the volume has no hard links or
    // `to` exists (file_ops_folders.cpp, through std::filesystem on every platform).
    virtual status hardLink(const std::string& from, const std::string& to);
    // The file `from` under the new name `to` as well, which must not exist: a hard link where
    // the volume has them (`linked`), else a copy written as above, so that `to` is never half
    // written. The folder of `to` is flushed either way.
    virtual status linkOrCopy(const std::string& from, const std::string& to, bool& linked);
    // makeFolders, and each folder it made announced in the folder above it on the disk
    // (flushFolder), so that what is then put in the new folder cannot outlive its name.
    status makeFoldersDurably(const std::string& folder);
    // A new file that is whole under its name or not there at all: `write` fills a new temporary
    // file beside the first of `targets` (full paths, all in one folder), which is flushed and
    // closed, then moved to the first target that is free, and the folder is flushed. Gives the
    // path it took; on an error nothing is left behind.
    result<std::string> writeWhole(const std::vector<std::string>& targets,
                                   const std::function<status(openFile&)>& write);
};

// The block in which files are read piece by piece: the saves' readPart hands bytes on in it, and
// loading reads the history in it.
inline constexpr std::size_t partBlockSize = std::size_t{1} << 20;

// A text handed on as a file's bytes, with a fixed identity: openToRead where there is no other.
class bytesInMemory final : public readingFile {
public:
    bytesInMemory(std::string bytes, const fileIdentity& identity) : bytes_(std::move(bytes)), identity_(identity) {}
    result<std::size_t> read(std::span<char> room) override;
    result<fileIdentity> identify() override { return identity_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    fileIdentity identity_;
};

// Reads an opened file to its end, as readAll gives it: for the platforms' readAll.
result<readOutcome> readToEnd(openedToRead opened);

// The platform's real file operations.
fileOps& systemFiles();

// What separates folders in this platform's paths ('\\' on Windows, '/' elsewhere): for a path
// named without any folder, such as a bare file name.
char nativeSeparator();

// A random unsigned 32-bit number for temporary and export file names.
std::uint32_t randomName();

}  // namespace lumbrel
