/*
 * Starts programs and follows them to their end. launch gives the program a changed copy of the
 * driver's environment and returns at once with a process that owns the handle; runToFile sends
 * the output to a file and waits for the exit code. Both start through createProcess with its
 * retries. Destroying a process object that still has its handle ends the program if it is
 * running.
 */
#include "tests/e2e/driver/process.h"

#include <algorithm>

#include "tests/e2e/driver/text.h"

namespace lumbrel::e2e {
namespace {

std::wstring nameOf(const std::wstring& entry) {
    // Entries such as "=C:=C:\dir" keep their leading '=' in the name.
    const size_t equals = entry.find(L'=', 1);
    // "PATH=x" gives "PATH" and "=C:=C:\dir" gives "=C:". Without a second '=' the whole entry is
    // the name.
    return entry.substr(0, equals);
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    // The final TRUE ignores case, so "Path" and "PATH" are one variable.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Windows expects the block sorted by name, without regard to case.
std::wstring environmentBlock(const std::vector<environmentVariable>& variables) {
    std::vector<std::wstring> entries;
    if (wchar_t* current = GetEnvironmentStringsW()) {
        // The strings lie end to end, each with its own terminator, and an empty one closes the
        // list; the + 1 steps over the terminator.
        for (const wchar_t* entry = current; *entry; entry += wcslen(entry) + 1) {
            entries.emplace_back(entry);
        }
        FreeEnvironmentStringsW(current);
    }
    for (const environmentVariable& variable : variables) {
        // The inherited entry goes first, so the block holds one value per given name. If
        // `variables` names one twice, the later value wins.
        std::erase_if(entries, [&](const std::wstring& entry) { return sameName(nameOf(entry), variable.name); });
        entries.push_back(variable.name + L"=" + variable.value);
    }
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // A second null ends the block: A=1 and B=2 become A=1\0B=2\0\0.
    block += L'\0';
    return block;
}

// CreateProcessW, tried again when Wine answers ERROR_INTERNAL_ERROR: under load its server now
// and then fails to start a program that is there, which Windows never answers for one.
BOOL createProcess(const std::wstring& exe, std::wstring& commandLine, BOOL inherit, DWORD flags, void* environment,
                   STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, inherit, flags, environment, nullptr,
                           &startup, &info)) {
            return TRUE;
        }
        // Other errors are final. Attempts 0 to 4 make five tries with four pauses of 200 ms, so
        // at most 0.8 seconds are spent sleeping.
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 4) {
            return FALSE;
        }
        Sleep(200);
    }
}

}  // namespace

process::~process() {
    if (handle) {
        terminate(*this);
    }
}

lumbrel::result<process> launch(const std::wstring& exe, const std::vector<environmentVariable>& variables,
                                const std::wstring& arguments) {
    std::wstring block = environmentBlock(variables);
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The block holds wide characters, which CreateProcessW would take for ANSI text without
    // CREATE_UNICODE_ENVIRONMENT.
    if (!createProcess(exe, commandLine, FALSE, CREATE_UNICODE_ENVIRONMENT, block.data(), startup, info)) {
        return systemError("starting " + narrow(exe));
    }
    CloseHandle(info.hThread);
    return process{ownedHandle{info.hProcess}, info.dwProcessId};
}

lumbrel::result<DWORD> runToFile(const std::wstring& exe, const std::wstring& arguments,
                                 const std::filesystem::path& output) {
    // The TRUE makes the file handle inheritable. The child can write to it only with this and
    // with the TRUE passed to createProcess below.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // CREATE_NEW fails when the file exists, so output from an earlier run is never overwritten.
    const ownedHandle file =
        ownFile(CreateFileW(output.c_str(), GENERIC_WRITE, 0, &inherited, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return systemError("creating " + narrow(output.wstring()));
    }
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!createProcess(exe, commandLine, TRUE, 0, nullptr, startup, info)) {
        return systemError("starting " + narrow(exe));
    }
    CloseHandle(info.hThread);
    const process started{ownedHandle{info.hProcess}, info.dwProcessId};
    const std::optional<DWORD> code = waitForExit(started);
    // On a timeout `started` goes out of scope with the return, and its destructor ends the
    // program.
    if (!code) {
        return lumbrel::error{narrow(exe) + " did not end in time"};
    }
    return *code;
}

std::optional<DWORD> waitForExit(const process& p, milliseconds timeout) {
    if (WaitForSingleObject(p.handle.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    // Read only after the wait succeeded, because a running process would report STILL_ACTIVE as
    // its code.
    DWORD code = 0;
    GetExitCodeProcess(p.handle.get(), &code);
    return code;
}

bool isRunning(const process& p) {
    // A wait of zero returns at once, and WAIT_TIMEOUT then means that the process has not ended.
    return WaitForSingleObject(p.handle.get(), 0) == WAIT_TIMEOUT;
}

void terminate(const process& p) {
    if (p.handle && isRunning(p)) {
        TerminateProcess(p.handle.get(), 1);
        // TerminateProcess returns before the process is gone, so this waits up to five seconds
        // for its end.
        WaitForSingleObject(p.handle.get(), 5000);
    }
}

}  // namespace lumbrel::e2e
