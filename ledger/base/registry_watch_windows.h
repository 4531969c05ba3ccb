#pragma once
// Tells whether the values of a registry key may have changed, at the cost of one wait on an
// event: the way to follow a setting that is read at every event of the window and changes a few
// times a year.

#include <windows.h>

#include "ledger/base/owned.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {

class registryWatch {
public:
    registryWatch(HKEY root, const wchar_t* path);

    // True when a value of the key was written since the last call, and always when the key
    // cannot be watched (it is missing, or the registry refused): the caller then reads every
    // time, as it would without a watch. Watches again before it answers, so a write made while
    // the caller reads is told at the next call.
    bool changed();

private:
    bool arm();

    owned<HKEY, releasedBy<&RegCloseKey>> key_;
    kernelHandle written_;  // auto-reset: a write sets it, `changed` takes it back
    bool armed_ = false;
};

}  // namespace lumbrel
