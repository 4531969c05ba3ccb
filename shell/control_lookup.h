#pragma once
#include "shell/window.h"

namespace lumbrel {

// The control's window handle, or 0 when no control has that id (the mini timer's controls
// before it exists); every desktop call on 0 does nothing.
inline handle controlHandle(const window& w, int id) {
    const auto found = w.controls.find(id);
    return found == w.controls.end() ? 0 : found->second.HWND;
}

}  // namespace lumbrel
