#pragma once
// Every handle the driver opens has one owner (the program's own template). Moving hands it on;
// copying is impossible, so nothing is released twice.

#include <windows.h>

#include "ledger/base/owned.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel::e2e {

using ownedHandle = kernelHandle;
using ownedBitmap = owned<HBITMAP, releasedBy<&DeleteObject>>;
using ownedMemoryDC = owned<HDC, releasedBy<&DeleteDC>>;

inline int releaseScreenDC(HDC dc) noexcept { return ReleaseDC(nullptr, dc); }
using ownedScreenDC = owned<HDC, releasedBy<&releaseScreenDC>>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not as a null handle.
inline ownedHandle ownFile(HANDLE h) noexcept { return fileHandle(h); }

}  // namespace lumbrel::e2e
