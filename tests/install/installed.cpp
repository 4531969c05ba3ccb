/*
 * Asks Windows what an installation left behind, and runs command lines to see how they end. The
 * lookups copy their answer out, release what they opened and give an empty value where Windows
 * gives no answer. Two of the runs share a helper that creates the process suspended, so that it
 * can be put in a job before it executes; capturing output needs inherited handles, so that run
 * creates its process itself.
 */
#include "tests/install/installed.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "tests/e2e/driver/owned.h"
#include "tests/e2e/driver/text.h"

namespace lumbrel::install {
namespace {

using e2e::ownedHandle;
using e2e::systemError;

// An empty path stands for a folder Windows could not name. The buffer is freed on failure too;
// for null that does nothing.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::filesystem::path found;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) {
        found = path;
    }
    CoTaskMemFree(path);
    return found;
}

template <class Interface>
struct comReleaser {
    void operator()(Interface* p) const noexcept { p->Release(); }
};
template <class Interface>
using comPointer = std::unique_ptr<Interface, comReleaser<Interface>>;

// `ready` is also true for S_FALSE, when the thread was already initialised the same way, since
// that call needs its CoUninitialize too. It is false when the thread has another concurrency
// model, and then there is nothing to undo.
struct comApartment {
    comApartment() : ready(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~comApartment() {
        if (ready) {
            CoUninitialize();
        }
    }
    comApartment(const comApartment&) = delete;
    comApartment& operator=(const comApartment&) = delete;
    bool ready;
};

// `key` is null when the key cannot be opened, be it missing or closed to this user. Two copies
// would close one handle twice, so there are none.
struct openKey {
    HKEY key = nullptr;
    openKey(HKEY root, const std::wstring& path) {
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            key = nullptr;
        }
    }
    ~openKey() {
        if (key) {
            RegCloseKey(key);
        }
    }
    openKey(const openKey&) = delete;
    openKey& operator=(const openKey&) = delete;
};

// The first call gives the size the buffer must have, zero when there is no record to read.
// VerQueryValueW later gives pointers into this buffer, so a caller keeps it while using them.
std::optional<std::vector<char>> versionRecord(const std::filesystem::path& exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<char> record(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, record.data())) {
        return std::nullopt;
    }
    return record;
}

// The caller takes over both handles and must resume the thread, or the process stays suspended.
lumbrel::result<PROCESS_INFORMATION> startSuspended(const std::wstring& commandLine) {
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &info)) {
        return systemError("starting " + e2e::narrow(commandLine));
    }
    return info;
}

lumbrel::result<DWORD> exitCodeOf(HANDLE process) {
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        return systemError("reading an exit code");
    }
    return code;
}

}  // namespace

knownFolders userFolders() {
    // All three members have one type, so the compiler would not notice a change in this order,
    // which must follow the struct.
    return {knownFolder(FOLDERID_LocalAppData), knownFolder(FOLDERID_Programs), knownFolder(FOLDERID_Startup)};
}

std::optional<std::filesystem::path> shortcutTarget(const std::filesystem::path& shortcut) {
    // Declared first to be destroyed last: both interfaces must be released before CoUninitialize.
    const comApartment com;
    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink)))) {
        return std::nullopt;
    }
    const comPointer<IShellLinkW> link{rawLink};
    IPersistFile* rawFile = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) {
        return std::nullopt;
    }
    const comPointer<IPersistFile> file{rawFile};
    if (FAILED(file->Load(shortcut.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    wchar_t target[MAX_PATH] = {};
    // GetPath succeeds with S_FALSE and an empty string for a link without a file path, hence the
    // second test. SLGP_RAWPATH leaves environment variables in the path unexpanded.
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) || target[0] == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path{target};
}

bool registryKeyExists(HKEY root, const std::wstring& key) {
    return openKey(root, key).key != nullptr;
}

std::optional<std::wstring> registryString(HKEY root, const std::wstring& key, const std::wstring& name) {
    wchar_t value[2048] = {};
    // One character is held back, so the zeroed array stays terminated: 4096 bytes less 2 leave
    // room for 2046 characters and their terminator. A longer value fails the call and gives none.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring{value};
}

std::optional<DWORD> registryNumber(HKEY root, const std::wstring& key, const std::wstring& name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void removeRegistryKey(HKEY root, const std::wstring& key) {
    RegDeleteTreeW(root, key.c_str());
    RegDeleteKeyW(root, key.c_str());
}

std::optional<std::wstring> versionString(const std::filesystem::path& exe, const std::wstring& name) {
    const std::optional<std::vector<char>> record = versionRecord(exe);
    if (!record) {
        return std::nullopt;
    }
    // The list holds pairs of language and code page. The length test below makes sure of one
    // whole pair, and the first is used.
    struct translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record->data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &length) ||
        length < sizeof *translations) {
        return std::nullopt;
    }
    wchar_t query[128];
    // The table is named by both numbers in hex, four digits each: language 0x0409 with code page
    // 1200 (0x04b0) gives the table 040904b0.
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language, translations->codePage,
             name.c_str());
    wchar_t* value = nullptr;
    if (!VerQueryValueW(record->data(), query, reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return std::nullopt;
    }
    return std::wstring{value};
}

std::optional<std::wstring> fixedFileVersion(const std::filesystem::path& exe) {
    const std::optional<std::vector<char>> record = versionRecord(exe);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!record || !VerQueryValueW(record->data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        return std::nullopt;
    }
    // Each half of the two 32-bit numbers is one part: 0x00010002 and 0x00030004 give 1.2.3.4.
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

lumbrel::result<DWORD> runToTheEnd(const std::wstring& commandLine, milliseconds timeout) {
    const ownedHandle job{CreateJobObjectW(nullptr, nullptr)};
    if (!job) {
        return systemError("creating a job object");
    }
    lumbrel::result<PROCESS_INFORMATION> started = startSuspended(commandLine);
    if (!started) {
        return started.err();
    }
    const ownedHandle process{started.value().hProcess};
    const ownedHandle thread{started.value().hThread};
    // In the job before it runs, so that everything it starts is counted too.
    if (!AssignProcessToJobObject(job.get(), process.get())) {
        const lumbrel::error failed = systemError("adding a process to a job");
        // Still suspended and in no job, the process would stay for good if it were not ended
        // here.
        TerminateProcess(process.get(), 1);
        return failed;
    }
    ResumeThread(thread.get());
    const bool ended = e2e::pollUntil(
        [&] {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            // A failed query counts as not ended yet, so it leads to the timeout and not to a
            // false success.
            return QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                             sizeof accounting, nullptr) &&
                   accounting.ActiveProcesses == 0;
        },
        timeout);
    // A timeout ends the wait, not the processes: the job has no limit that kills them when its
    // handle closes.
    if (!ended) {
        return lumbrel::error{"still running after the timeout: " + e2e::narrow(commandLine)};
    }
    return exitCodeOf(process.get());
}

lumbrel::result<DWORD> runAndWait(const std::wstring& commandLine, milliseconds timeout) {
    lumbrel::result<PROCESS_INFORMATION> started = startSuspended(commandLine);
    if (!started) {
        return started.err();
    }
    const ownedHandle process{started.value().hProcess};
    const ownedHandle thread{started.value().hThread};
    ResumeThread(thread.get());
    if (WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return lumbrel::error{"still running after the timeout: " + e2e::narrow(commandLine)};
    }
    return exitCodeOf(process.get());
}

// Standard error goes into the same file, and the exit code is not looked at, so a failing program
// still gives its messages as the result.
lumbrel::result<std::string> outputOf(const std::wstring& commandLine, milliseconds timeout) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t file[MAX_PATH] = {};
    // With 0 as the number, GetTempFileNameW picks an unused name and creates the file, which
    // reserves it.
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"out", 0, file) == 0) {
        return e2e::systemError("naming a file for the output");
    }
    {
        // Closed before the file is read back: the child's copy of it is gone with the child.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        const ownedHandle out = e2e::ownFile(CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                                         CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!out.get()) {
            return e2e::systemError("creating the output file");
        }
        std::wstring line = commandLine;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.get();
        startup.hStdError = out.get();
        PROCESS_INFORMATION info{};
        // Inheritance must be on here as well as in the handle's own attributes, or the child
        // could not write to the file.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
            return e2e::systemError("starting " + e2e::narrow(commandLine));
        }
        const ownedHandle process{info.hProcess};
        const ownedHandle thread{info.hThread};
        if (WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
            return lumbrel::error{"still running after the timeout: " + e2e::narrow(commandLine)};
        }
    }
    std::string text;
    {
        // Sharing for reading alone makes this open fail while a handle for writing is left, as
        // when a process the child started still holds one.
        const ownedHandle in = e2e::ownFile(
            CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!in.get()) {
            return e2e::systemError("reading the output file");
        }
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(in.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
            text.append(buffer, read);
        }
    }
    DeleteFileW(file);
    return text;
}

}  // namespace lumbrel::install
