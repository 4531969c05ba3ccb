#pragma once
// Owners of the Win32 handles the real desktop holds itself.

#include <windows.h>
#include <objbase.h>

#include "ledger/base/owned.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {

using libraryHandle = owned<HMODULE, releasedBy<&FreeLibrary>>;
using ownedMenu = owned<HMENU, releasedBy<&DestroyMenu>>;

// The calling thread in a single-threaded COM apartment for as long as this lives: ShellExecuteW
// may hand its work to shell extensions that COM activates, and Windows asks callers to have
// initialised COM so. A thread already in another kind of apartment is left as it is.
class comApartment {
public:
    comApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~comApartment() {
        if (entered_) {
            CoUninitialize();
        }
    }
    comApartment(const comApartment&) = delete;
    comApartment& operator=(const comApartment&) = delete;

private:
    bool entered_;
};

}  // namespace lumbrel
