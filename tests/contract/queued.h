#pragma once
// A message as GetMessageW hands it out, for tests that post, queue or feed one to the loop's steps.

#include <cstdint>

#include "shell/desktop.h"

namespace lumbrel::testing {

inline winMessage queued(windowHandle window, std::uint32_t message, wparam w = 0, lparam l = 0) {
    winMessage m;
    m.Window = window;
    m.Message = message;
    m.WParam = w;
    m.LParam = l;
    return m;
}

}  // namespace lumbrel::testing
