// post_command.exe ID: waits up to 60 s for the tracker's main window, then posts WM_COMMAND ID
// to it, as a click on that button would (ID 0: only waits). Exit code 0 when posted, 1 when no window appeared.
// post_command.exe ready: waits the same way, polling every 5 ms, until the main window's status
// says "Ready", and prints the seconds from the creation of the tracker's process to that moment.
// Built by wine_tracker_figures.sh with MinGW; a tool of the measurement, not of the tracker.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr wchar_t windowClass[] = L"Mirt.OrvaneLumbrel.2";
constexpr int statusControl = 2;  // only the main window has it; the mini timer shares the class

BOOL CALLBACK findMain(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpW(name, windowClass) == 0 && GetDlgItem(window, statusControl) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND mainWindow() {
    HWND main = nullptr;
    EnumWindows(findMain, reinterpret_cast<LPARAM>(&main));
    return main;
}

bool showsReady(HWND main) {
    wchar_t status[256] = {};
    GetWindowTextW(GetDlgItem(main, statusControl), status, 256);
    return wcsstr(status, L"Ready") != nullptr;
}

std::int64_t asInteger(const FILETIME& t) {
    return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Seconds from the creation of the window's process to now; negative when it cannot be read.
double secondsSinceCreation(HWND main) {
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        return -1;
    }
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    const BOOL read = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    GetSystemTimeAsFileTime(&now);
    return read ? static_cast<double>(asInteger(now) - asInteger(created)) / 1e7 : -1;
}

int waitUntilReady() {
    for (int attempt = 0; attempt < 12000; ++attempt) {
        if (HWND main = mainWindow(); main != nullptr && showsReady(main)) {
            std::printf("%.3f\n", secondsSinceCreation(main));
            return 0;
        }
        Sleep(5);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    if (std::strcmp(argv[1], "ready") == 0) {
        return waitUntilReady();
    }
    const int id = std::atoi(argv[1]);
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (HWND main = mainWindow()) {
            return id == 0 || PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? 0 : 1;
        }
        Sleep(100);
    }
    return 1;
}
