#pragma once
#include <cstdint>

#include "shell/desktop.h"

namespace lumbrel {

// Receives every message of the class's windows (the platform's window procedure forwards here).
class messageHandler {
public:
    virtual ~messageHandler() = default;
    virtual lresult windowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) = 0;
};

}  // namespace lumbrel
