/*
 * Wraps file access for the tests: whole-file reads and writes, a handle that blocks replacement,
 * stamps for noticing changes, folder listings and self-removing folders. Reading, writing and
 * holding report failure as an error; stampOf gives none and fileNames an empty list. Handles
 * close when their owner goes out of scope, so only holdOpen's result keeps a file open after the
 * call.
 */
#include "tests/e2e/driver/files.h"

#include <atomic>

#include "tests/e2e/driver/text.h"

namespace lumbrel::e2e {

// Shares reading, writing and deleting, so it can open a file that others have open for those. An
// empty file gives an empty string, not an error.
lumbrel::result<std::string> readBytes(const std::filesystem::path& path) {
    const ownedHandle file = ownFile(CreateFileW(path.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return systemError("opening " + narrow(path.wstring()));
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

lumbrel::status writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ignored;
    // An error here needs no handling of its own: if the folder is missing, CreateFileW below
    // fails and reports it.
    std::filesystem::create_directories(path.parent_path(), ignored);
    const ownedHandle file = ownFile(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return systemError("creating " + narrow(path.wstring()));
    }
    DWORD written = 0;
    // A write that stores fewer bytes than asked counts as a failure too.
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return systemError("writing " + narrow(path.wstring()));
    }
    return {};
}

lumbrel::result<ownedHandle> holdOpen(const std::filesystem::path& path) {
    // The tracker's save renames its new file into place and flushes it before it lets go, so a
    // hold taken just after a save is seen may meet that handle for a moment.
    for (int attempt = 0;; ++attempt) {
        ownedHandle file = ownFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            return file;
        }
        // Only a sharing violation is worth another try; a missing file fails at once. Attempts 0
        // to 40 make 41 tries with 40 pauses of 50 ms, about two seconds.
        if (GetLastError() != ERROR_SHARING_VIOLATION || attempt == 40) {
            return systemError("holding " + narrow(path.wstring()));
        }
        Sleep(50);
    }
}

std::optional<fileStamp> stampOf(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    const auto join = [](DWORD high, DWORD low) { return (ULONGLONG{high} << 32) | low; };
    return fileStamp{join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime),
                     join(data.nFileSizeHigh, data.nFileSizeLow)};
}

std::vector<std::wstring> fileNames(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    std::error_code error;
    // With the error argument a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            names.push_back(entry.path().filename().wstring());
        }
    }
    return names;
}

temporaryFolder::temporaryFolder(std::wstring_view label, const std::filesystem::path& under) {
    static std::atomic<int> counter{0};
    std::error_code error;
    const std::filesystem::path base = under.empty() ? std::filesystem::temp_directory_path(error) : under;
    path_ = base / (L"lumbrel-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
                    L"-" + std::wstring(label));
    // Process ids are used again, so an ended run may have left a folder of this very name; it is
    // cleared first.
    std::filesystem::remove_all(path_, error);
    std::filesystem::create_directories(path_, error);
}

temporaryFolder::~temporaryFolder() {
    std::error_code ignored;
    // The error is swallowed because an exception leaving a destructor would end the test program.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumbrel::e2e
