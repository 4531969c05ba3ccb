#pragma once
// The two activity probes: how long the user has been idle, and which application is in front.
// Stateless; they read the desktop's raw answers and report failure only in their result.

#include <string>

#include "ledger/time/instant.h"
#include "shell/desktop.h"

namespace lumbrel {

struct idleReading {
    duration idle{0};  // meaningful only with ok
    bool ok = false;   // GetLastInputInfo answered
};

idleReading idleTime(desktop& os);

// The foreground application's name: empty when unknown, "Orvane Lumbrel" for this process,
// "Application (PID n)" when its image cannot be read, else the image's base name without extension.
std::string foreground(desktop& os);

}  // namespace lumbrel
