#pragma once
// Pictures of the program's windows kept for a look: in the artifacts folder, which run.sh turns
// into PNG files (and, when asked, into the README's pictures).

#include <windows.h>

#include <optional>

#include "tests/e2e/driver/capture.h"

namespace lumbrel::e2e {

// Captures the window once it has painted and keeps it as `name` (a .bmp); the picture, or none
// after a failure the test has been told of.
std::optional<image> keepPicture(HWND window, const wchar_t* name);

}  // namespace lumbrel::e2e
