#pragma once
// Files the tests read, write and hold open beside the program.
//
// Under Wine a file that any process holds open cannot be replaced, whatever the share mode, so
// every read here opens, reads and closes at once. While the program runs, read its history only
// right after it has saved (history_file.h).

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/result.h"
#include "tests/e2e/driver/owned.h"

namespace lumbrel::e2e {

lumbrel::result<std::string> readBytes(const std::filesystem::path& path);
lumbrel::status writeBytes(const std::filesystem::path& path, std::string_view bytes);

// Opens the file for reading and keeps it open, as another program might; without
// FILE_SHARE_DELETE, so that nobody can rename a file over it.
lumbrel::result<ownedHandle> holdOpen(const std::filesystem::path& path);

// When and how large the file was last written, read without opening it; none while it is missing.
struct fileStamp {
    ULONGLONG written = 0;
    ULONGLONG size = 0;
    bool operator==(const fileStamp&) const = default;
};
std::optional<fileStamp> stampOf(const std::filesystem::path& path);

// The names of the files in the folder, without the folder.
std::vector<std::wstring> fileNames(const std::filesystem::path& folder);

// A fresh folder under `under` (the temporary folder when empty), removed with everything in it
// at the end.
class temporaryFolder {
public:
    explicit temporaryFolder(std::wstring_view label, const std::filesystem::path& under = {});
    ~temporaryFolder();
    temporaryFolder(const temporaryFolder&) = delete;
    temporaryFolder& operator=(const temporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace lumbrel::e2e
