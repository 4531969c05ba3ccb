#include "ledger/base/dll_search_windows.h"

#include <windows.h>

namespace lumbrel {

void searchDllsInSystem32Only() {
    // Fails only on systems older than any this program runs on; nothing better to do then.
    (void)SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace lumbrel
