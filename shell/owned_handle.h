#pragma once
// A desktop handle owned by the behaviour, given back through the seam to the desktop that made it.

#include "ledger/owned.h"
#include "shell/desktop.h"

namespace lumbrel {

struct seamRelease {
    desktop* os = nullptr;
    void (desktop::*release)(handle) = nullptr;
    void operator()(handle h) const { (os->*release)(h); }
};

using ownedHandle = owned<handle, seamRelease>;

}  // namespace lumbrel
