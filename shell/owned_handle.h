#pragma once
// A desktop handle owned by the behaviour, given back through the seam to the desktop that made it.

#include "ledger/base/owned.h"
#include "shell/desktop.h"

namespace lumbrel {

struct seamRelease {
    desktop* os = nullptr;
    bool (desktop::*release)(handle) = nullptr;
    bool operator()(handle h) const { return (os->*release)(h); }
};

using ownedHandle = owned<handle, seamRelease>;

}  // namespace lumbrel
