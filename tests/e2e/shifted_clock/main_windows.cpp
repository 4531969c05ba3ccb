// The tracker as the end-to-end tests build it for themselves: the shipped program with a clock
// the test can move on (shifted_clock_windows.h). Never packaged.

#include <windows.h>

#include "ledger/base/dll_search_windows.h"
#include "ledger/history/file_ops.h"
#include "shell/tracker.h"
#include "shell/win32/platform_windows.h"
#include "tests/e2e/shifted_clock/shifted_clock_windows.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    lumbrel::searchDllsInSystem32Only();
    lumbrel::win32Desktop desktop;
    lumbrel::e2e::shiftedClock clock;
    return lumbrel::runTracker(desktop, clock, lumbrel::systemFiles());
}
