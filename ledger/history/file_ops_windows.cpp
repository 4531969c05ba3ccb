#include <windows.h>
#include <ntsecapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>
#include <string>

#include "ledger/history/file_ops.h"
#include "ledger/text/unicode.h"
#include "ledger/base/win32_error_windows.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {

namespace {

std::wstring widePath(std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// A network path that cannot be reached (53) is no missing file: its history may be there.
bool isMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

fileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return fileIdentity{.size = join(info.nFileSizeHigh, info.nFileSizeLow),
                        .lastWrite = static_cast<std::int64_t>(
                            join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
                        .volume = info.dwVolumeSerialNumber,
                        .index = join(info.nFileIndexHigh, info.nFileIndexLow)};
}

// How every reader of a history opens it. Sharing delete lets the tracker's save rename a new file
// over it meanwhile (where the file system allows that: see replaceFile), so a report, a backup
// tool's copy or a load never makes a save fail; the reader goes on reading the file it opened.
constexpr DWORD readerSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A search of a folder's names, from FindFirstFileExW; ended by FindClose, not CloseHandle.
using findHandle = owned<HANDLE, releasedBy<&FindClose>>;

// ReadFile and WriteFile move at most a DWORD's worth per call.
constexpr std::size_t largestTransfer = 1u << 30;

class windowsFile final : public openFile {
public:
    windowsFile(kernelHandle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}

    status write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const auto chunk = static_cast<DWORD>(std::min(bytes.size(), largestTransfer));
            DWORD written = 0;
            if (!WriteFile(handle_.get(), bytes.data(), chunk, &written, nullptr)) {
                return win32Error(GetLastError(), "write", path_);
            }
            if (written == 0) {
                // A disk file never takes nothing without an error; don't spin if one does.
                return win32Error(ERROR_WRITE_FAULT, "write", path_);
            }
            bytes.remove_prefix(written);
        }
        return {};
    }

    status flush() override {
        if (!FlushFileBuffers(handle_.get())) {
            return win32Error(GetLastError(), "flush", path_);
        }
        return {};
    }

    status close() override {
        if (!handle_) {
            return win32Error(ERROR_INVALID_HANDLE, "close", path_);
        }
        if (!handle_.reset()) {
            return win32Error(GetLastError(), "close", path_);
        }
        return {};
    }

private:
    kernelHandle handle_;
    std::string path_;
};

class windowsReadingFile final : public readingFile {
public:
    windowsReadingFile(kernelHandle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}

    result<std::size_t> read(std::span<char> room) override {
        DWORD got = 0;
        if (!ReadFile(handle_.get(), room.data(), static_cast<DWORD>(std::min(room.size(), largestTransfer)), &got,
                      nullptr)) {
            return win32Error(GetLastError(), "read", path_);
        }
        return std::size_t{got};
    }

    result<fileIdentity> identify() override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle_.get(), &info)) {
            return win32Error(GetLastError(), "stat", path_);
        }
        return identityOf(info);
    }

private:
    kernelHandle handle_;
    std::string path_;
};

// Everything before the last separator, without trailing separators; empty when there is none.
std::string parentOf(const std::string& path) {
    std::size_t end = path.find_last_not_of("\\/");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t cut = path.find_last_of("\\/", end);
    if (cut == std::string::npos) {
        return {};
    }
    end = path.find_last_not_of("\\/", cut);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The rename that replaces a target which readers hold open sharing delete: FileRenameInfoEx with
// FILE_RENAME_FLAG_POSIX_SEMANTICS (SetFileInformationByHandle; Windows 10 1809 and later, on
// NTFS). The readers keep the file they opened and the name names the new file at once. Gives the
// call's error code, ERROR_SUCCESS, or none when the source could not be opened to try it.
// FileRenameInfoEx (22): MinGW's headers list it only for a newer _WIN32_WINNT than the one built
// for, which keeps older Windows able to start the program.
constexpr auto fileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

std::optional<DWORD> renameOverOpenTarget(const std::wstring& source, const std::wstring& target) {
    // Write-through as MoveFileExW's MOVEFILE_WRITE_THROUGH: the rename is flushed below.
    const kernelHandle file = fileHandle(CreateFileW(source.c_str(), DELETE | GENERIC_WRITE | SYNCHRONIZE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        // A scanner holding the new file is a brief lock like any other; anything else is left to
        // MoveFileExW, which opens the file its own way.
        return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? std::optional<DWORD>(code)
                                                                               : std::nullopt;
    }
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
    if (!SetFileInformationByHandle(file.get(), fileRenameInfoEx, info, static_cast<DWORD>(buffer.size()))) {
        return GetLastError();
    }
    // The data were flushed before the rename; this commits the rename itself. Its failure is not
    // the save's: the name already holds the new history, and telling otherwise would make the
    // next save take its own file for someone else's.
    FlushFileBuffers(file.get());
    return DWORD{ERROR_SUCCESS};
}

// What an older Windows, or a file system without POSIX renames (FAT32, exFAT, many network
// shares), answers to FileRenameInfoEx: the classic rename is the way there.
bool meansNoPosixRename(DWORD code) {
    return code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
           code == ERROR_CALL_NOT_IMPLEMENTED || code == ERROR_INVALID_LEVEL;
}

bool folderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class windowsFileOps final : public fileOps {
public:
    result<openedToRead> openToRead(const std::string& path) override {
        const std::wstring name = widePath(path);
        // Others may read, write, delete or replace it meanwhile: a write shows in the identity asked
        // again at the end, and a replacement leaves this handle on the file it opened, whole.
        kernelHandle file = fileHandle(CreateFileW(name.c_str(), GENERIC_READ, readerSharing, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) {
            const DWORD code = GetLastError();
            if (isMissing(code)) {
                return openedToRead{.file = nullptr, .missing = win32Error(code, "open", path), .identity = {}};
            }
            return win32Error(code, "open", path);
        }
        // A device (\\.\NUL, CON, COM1) or a pipe has no end to read to, or no size to bound the
        // reading by.
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            return error{path + " is not a regular file"};
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) {
            return win32Error(GetLastError(), "open", path);
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return error{path + " is not a regular file"};
        }
        return openedToRead{.file = std::make_unique<windowsReadingFile>(std::move(file), path),
                            .missing = std::nullopt,
                            .identity = identityOf(info)};
    }

    result<readOutcome> readAll(const std::string& path) override {
        auto opened = windowsFileOps::openToRead(path);
        if (!opened) {
            return opened.err();
        }
        return readToEnd(std::move(opened.value()));
    }

    status readPart(const std::string& path, std::uint64_t from, std::uint64_t size, byteSink& out,
                    std::span<char> block) override {
        const std::wstring name = widePath(path);
        kernelHandle file = fileHandle(CreateFileW(name.c_str(), GENERIC_READ, readerSharing, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) {
            return win32Error(GetLastError(), "open", path);
        }
        LARGE_INTEGER offset{};
        offset.QuadPart = static_cast<LONGLONG>(from);
        if (!SetFilePointerEx(file.get(), offset, nullptr, FILE_BEGIN)) {
            return win32Error(GetLastError(), "read", path);
        }
        while (size > 0) {
            const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>({size, block.size(), largestTransfer}));
            DWORD got = 0;
            if (!ReadFile(file.get(), block.data(), want, &got, nullptr)) {
                return win32Error(GetLastError(), "read", path);
            }
            if (got == 0) {
                return error{path + " ends before the part asked for"};
            }
            if (status failed = out.write(std::string_view(block.data(), got)); !failed.ok()) {
                return failed;
            }
            size -= got;
        }
        return {};
    }

    status makeFolders(const std::string& folder) override {
        const std::wstring name = widePath(folder);
        if (CreateDirectoryW(name.c_str(), nullptr)) {
            return {};
        }
        DWORD code = GetLastError();
        if (code == ERROR_PATH_NOT_FOUND) {
            const std::string parent = parentOf(folder);
            if (!parent.empty() && parent.size() < folder.size()) {
                if (status failed = makeFolders(parent); !failed.ok()) {
                    return failed;
                }
                if (CreateDirectoryW(name.c_str(), nullptr)) {
                    return {};
                }
                code = GetLastError();
            }
        }
        // A folder made by someone else in the meantime is as good as our own; a file is not.
        if ((code == ERROR_ALREADY_EXISTS || code == ERROR_ACCESS_DENIED) && folderExists(name)) {
            return {};
        }
        return win32Error(code, "mkdir", folder);
    }

    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        exists = false;
        const std::wstring name = widePath(path);
        kernelHandle file = fileHandle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD code = GetLastError();
            exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
            return win32Error(code, "open", path);
        }
        return std::unique_ptr<openFile>(std::make_unique<windowsFile>(std::move(file), path));
    }

    void remove(const std::string& path) override {
        DeleteFileW(widePath(path).c_str());
    }

    status replaceFile(const std::string& from, const std::string& to) override {
        const std::wstring source = widePath(from);
        const std::wstring target = widePath(to);
        if (const std::optional<DWORD> posix = renameOverOpenTarget(source, target)) {
            if (*posix == ERROR_SUCCESS) {
                return {};
            }
            if (!meansNoPosixRename(*posix)) {
                return win32Error(*posix);
            }
        }
        // Both names lie in one folder, so this is a rename that replaces the target in one step;
        // write-through makes the call wait until the rename is on the disk. A target that anyone
        // holds open, even sharing delete, makes it fail here.
        if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return win32Error(GetLastError());
        }
        return {};
    }

    status moveToNew(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING an existing `to` makes it fail (ERROR_ALREADY_EXISTS);
        // write-through makes it return once the move is on the disk.
        if (!MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
            return win32Error(GetLastError(), "move " + from + " to", to);
        }
        return {};
    }

    status flushFolder(const std::string& folder) override {
        // "D:" alone would name the current folder of drive D; with the separator it is its root.
        std::wstring name = widePath(folder);
        if (!name.empty() && name.back() == L':') {
            name += L'\\';
        }
        // A folder opens as a handle only with backup semantics; FlushFileBuffers wants it
        // writable, and then commits the folder's names (NTFS, ReFS, FAT, exFAT).
        const kernelHandle handle = fileHandle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!handle) {
            const DWORD code = GetLastError();
            // A folder that may not be opened for writing (a share, a policy) still had its
            // moves written through.
            return code == ERROR_ACCESS_DENIED ? status() : status(win32Error(code, "open", folder));
        }
        if (!FlushFileBuffers(handle.get())) {
            const DWORD code = GetLastError();
            // What a file system that cannot flush a folder answers (network shares, older drivers).
            if (code != ERROR_INVALID_FUNCTION && code != ERROR_NOT_SUPPORTED && code != ERROR_INVALID_PARAMETER &&
                code != ERROR_ACCESS_DENIED) {
                return win32Error(code, "flush", folder);
            }
        }
        return {};
    }

    result<std::optional<fileIdentity>> identify(const std::string& path) override {
        // Asking for the attributes alone meets no share mode, so a file that another program
        // holds can still be told apart; the handle is closed before any replacement.
        kernelHandle file = fileHandle(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) {
            const DWORD code = GetLastError();
            if (isMissing(code)) {
                return std::optional<fileIdentity>();
            }
            return win32Error(code, "open", path);
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) {
            return win32Error(GetLastError(), "open", path);
        }
        return std::optional<fileIdentity>(identityOf(info));
    }

    result<std::vector<folderFile>> filesWithTimes(const std::string& folder) override {
        std::wstring pattern = widePath(folder);
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') {
            pattern += L'\\';
        }
        pattern += L'*';
        // FindExInfoBasic leaves out the short 8.3 names, which nothing here looks at.
        WIN32_FIND_DATAW item{};
        const HANDLE first = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch, nullptr, 0);
        if (first == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND) {
                return std::vector<folderFile>{};
            }
            return win32Error(code, "open", folder);
        }
        const findHandle search(first);
        std::vector<folderFile> found;
        do {
            // Folders, and reparse points (links, junctions, cloud placeholders) are not plain files.
            if ((item.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
                continue;
            }
            // FILETIME counts 100 ns from 1601-01-01 UTC.
            const std::int64_t ticks = static_cast<std::int64_t>((std::uint64_t{item.ftLastWriteTime.dwHighDateTime} << 32) |
                                                                 item.ftLastWriteTime.dwLowDateTime);
            const std::int64_t since1970 = ticks - 116444736000000000;
            const std::u16string name(reinterpret_cast<const char16_t*>(item.cFileName));
            found.push_back(folderFile{utf16ToUtf8(name),
                                       instant::utc(floorDiv(since1970, 10'000'000),
                                                    static_cast<std::int32_t>((since1970 - floorDiv(since1970, 10'000'000) * 10'000'000) * 100))});
        } while (FindNextFileW(search.get(), &item));
        return found;
    }

    bool isFolder(const std::string& path) override {
        // "D:" alone would name the current folder of drive D; with the separator it is its root.
        std::wstring name = widePath(path);
        if (!name.empty() && name.back() != L'\\' && name.back() != L'/') {
            name += L'\\';
        }
        return folderExists(name);
    }

    bool isBriefLock(const error& e) override {
        return e.code == ERROR_SHARING_VIOLATION || e.code == ERROR_LOCK_VIOLATION || e.code == ERROR_ACCESS_DENIED;
    }

    void pause(std::chrono::milliseconds wait) override { Sleep(static_cast<DWORD>(wait.count())); }
};

}  // namespace

char nativeSeparator() { return '\\'; }

fileOps& systemFiles() {
    static windowsFileOps files;
    return files;
}

std::uint32_t randomName() {
    std::uint32_t value = 0;
    // RtlGenRandom (SystemFunction036 of advapi32), the source the C runtime's rand_s draws from:
    // advapi32 is a KnownDLL, always taken from System32, where bcrypt.dll would be looked for
    // beside the executable first.
    if (RtlGenRandom(&value, sizeof value)) {
        return value;
    }
    // Only a clash-free name matters, and the caller draws again on a clash.
    static std::atomic<std::uint32_t> counter{0};
    return static_cast<std::uint32_t>(GetTickCount64()) * 2654435761u ^ GetCurrentProcessId() ^ counter++;
}

}  // namespace lumbrel
