#pragma once
// A desktop handle owned by the behaviour, given back through the seam to the desktop that made it.
// The method that gives it back takes that kind of handle, so a font cannot be owned as a window.

#include "ledger/base/owned.h"
#include "shell/desktop.h"

namespace lumbrel {

template <class Handle>
struct seamRelease {
    desktop* os = nullptr;
    bool (desktop::*release)(Handle) = nullptr;
    bool operator()(Handle h) const { return (os->*release)(h); }
};

template <class Handle>
using ownedHandle = owned<Handle, seamRelease<Handle>>;

}  // namespace lumbrel
