// post_command.exe ID: waits up to 60 s for the tracker's main window, then posts WM_COMMAND ID
// to it, as a click on that button would (ID 0: only waits). Exit code 0 when posted, 1 when no window appeared.
// Built by wine_tracker_figures.sh with MinGW; a tool of the measurement, not of the tracker.
#include <windows.h>

#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int id = std::atoi(argv[1]);
    for (int attempt = 0; attempt < 600; ++attempt) {
        HWND main = nullptr;
        EnumWindows(findMain, reinterpret_cast<LPARAM>(&main));
        if (main != nullptr) {
            return id == 0 || PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? 0 : 1;
        }
        Sleep(100);
    }
    return 1;
}
