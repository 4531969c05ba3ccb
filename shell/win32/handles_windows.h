#pragma once
// Owners of the Win32 handles the real desktop holds itself.

#include <windows.h>

#include "ledger/base/owned.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {

using libraryHandle = owned<HMODULE, releasedBy<&FreeLibrary>>;
using ownedMenu = owned<HMENU, releasedBy<&DestroyMenu>>;

}  // namespace lumbrel
