// The executable's entry: the real desktop, clock and files handed to the tracker. Everything the
// program does lives behind `runTracker`, where the tests reach it.

#include <windows.h>

#include "ledger/base/dll_search_windows.h"
#include "ledger/time/clock.h"
#include "ledger/history/file_ops.h"
#include "shell/win32/platform_windows.h"
#include "shell/tracker.h"

// The command line and the show command are not used: the tracker takes no arguments and shows
// its windows itself.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    lumbrel::searchDllsInSystem32Only();
    lumbrel::win32Desktop desktop;
    lumbrel::systemClock clock;
    return lumbrel::runTracker(desktop, clock, lumbrel::systemFiles());
}
