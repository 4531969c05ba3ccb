#pragma once
// Pictures of the program's windows, taken from the screen as the user sees them.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "ledger/base/result.h"

namespace lumbrel::e2e {

struct image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows from the top, three bytes a pixel, no padding

    COLORREF at(int x, int y) const;
    // How many pixels have exactly this colour.
    size_t count(COLORREF colour) const;
};

// The window's rectangle on the screen, frame included. The window must be shown and uncovered.
lumbrel::result<image> captureWindow(HWND window);

// Has the window and its controls painted, then captures it once two captures in a row agree:
// controls just shown paint a moment later, and Wine copies what they painted to the screen a
// moment after that.
lumbrel::result<image> captureSettled(HWND window);

// A 24-bit BMP file, which ImageMagick turns into PNG on the Linux side.
lumbrel::status saveBitmap(const image& picture, const std::filesystem::path& path);

}  // namespace lumbrel::e2e
