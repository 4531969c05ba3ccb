#pragma once
// Owners of kernel handles (file, mutex, process, thread, job).

#include <windows.h>

#include "ledger/base/owned.h"

namespace lumbrel {

// A kernel object that is absent as NULL (OpenProcess, CreateMutexW, CreateProcessW's handles).
using kernelHandle = owned<HANDLE, releasedBy<&CloseHandle>>;

// CreateFileW fails with INVALID_HANDLE_VALUE, not with a null handle: both are kept as "no handle".
inline kernelHandle fileHandle(HANDLE h) {
    return kernelHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

}  // namespace lumbrel
