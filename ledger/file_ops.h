#pragma once
// The file operations that loading, saving and exporting need. The real ones are per platform
// (file_ops_posix.cpp, file_ops_windows.cpp); tests wrap them to inject a failure at any step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ledger/byte_sink.h"
#include "ledger/result.h"

namespace lumbrel {

// An open file; closed by close() or, if never closed, by the destructor.
class openFile : public byteSink {
public:
    virtual status flush() = 0;                         // to the disk (fsync / FlushFileBuffers)
    virtual status close() = 0;
};

struct readOutcome {
    std::string bytes;
    bool missing = false;  // file or folder does not exist (ENOENT; Win32 2, 3, 53)
};

class fileOps {
public:
    virtual ~fileOps() = default;
    virtual result<readOutcome> readAll(const std::string& path) = 0;
    // The folder and every missing parent; owner-only (0700) where the platform applies it.
    virtual status makeFolders(const std::string& folder) = 0;
    // A new file that did not exist (never opens an existing one), read-write, 0600 where applied.
    // `exists` is set when the name was taken, so the caller can draw another name.
    virtual result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) = 0;
    virtual void remove(const std::string& path) = 0;  // result ignored by every caller
    // Atomically moves `from` over `to` and waits until the move is on disk.
    virtual status replaceFile(const std::string& from, const std::string& to) = 0;
};

// The platform's real file operations.
fileOps& systemFiles();

// A random unsigned 32-bit number for temporary and export file names.
std::uint32_t randomName();

}  // namespace lumbrel
