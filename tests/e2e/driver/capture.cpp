/*
 * Turns a window's place on the screen into an image and an image into BMP bytes. captureWindow
 * copies the pixels through a memory DC, reads them out as padded rows and strips the padding;
 * captureSettled repeats that until the picture holds still. saveBitmap puts the padding back.
 * Reading and writing share topDown24 and stride, so both sides agree on the row order and row
 * length.
 */
#include "tests/e2e/driver/capture.h"

#include <string>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/owned.h"
#include "tests/e2e/driver/poll.h"
#include "tests/e2e/driver/text.h"

namespace lumbrel::e2e {
namespace {

// The negative height asks for rows from the top down, which image::at relies on; a positive one
// would turn the picture upside down.
BITMAPINFOHEADER topDown24(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}

// Rounds a row up to a multiple of four bytes, as bitmap rows require: width 5 gives (15 + 3) & ~3
// = 16, width 4 stays at 12.
size_t stride(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

template <class T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

// The caller keeps x and y inside the picture. At width 10, pixel (2, 1) starts at byte (10 + 2) *
// 3 = 36, blue first, so RGB takes the bytes in reverse.
COLORREF image::at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return RGB(bgr[i + 2], bgr[i + 1], bgr[i]);
}

size_t image::count(COLORREF colour) const {
    size_t n = 0;
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        n += RGB(bgr[i + 2], bgr[i + 1], bgr[i]) == colour;
    }
    return n;
}

lumbrel::result<image> captureWindow(HWND window) {
    RECT area{};
    if (!GetWindowRect(window, &area)) {
        return systemError("reading the window's place");
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const ownedScreenDC screen{GetDC(nullptr)};
    const ownedMemoryDC memory{CreateCompatibleDC(screen.get())};
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and a
    // compatible one would lose the colours.
    const ownedBitmap bitmap{CreateCompatibleBitmap(screen.get(), width, height)};
    if (!screen || !memory || !bitmap) {
        return systemError("preparing the capture");
    }
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    const BOOL copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
    // GetDIBits needs the bitmap out of every DC, so the old one goes back before the pixels are
    // read.
    SelectObject(memory.get(), previous);
    if (!copied) {
        return systemError("copying the screen");
    }
    BITMAPINFO info{};
    info.bmiHeader = topDown24(width, height);
    std::vector<std::uint8_t> padded(stride(width) * static_cast<size_t>(height));
    if (!GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), padded.data(), &info, DIB_RGB_COLORS)) {
        return systemError("reading the captured pixels");
    }
    image picture{width, height, {}};
    picture.bgr.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const auto row = padded.begin() + static_cast<std::ptrdiff_t>(stride(width) * static_cast<size_t>(y));
        picture.bgr.insert(picture.bgr.end(), row, row + width * 3);
    }
    return picture;
}

lumbrel::result<image> captureSettled(HWND window) {
    // RDW_UPDATENOW sends the paint messages to the window's thread and returns once they ran.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    lumbrel::result<image> last = captureWindow(window);
    pollUntil([&] {
        Sleep(100);
        lumbrel::result<image> next = captureWindow(window);
        // A failed capture never counts as equal, so it is tried again. After the deadline the
        // caller gets the latest attempt, be it a picture or an error.
        const bool same = last && next && next.value().bgr == last.value().bgr;
        last = std::move(next);
        return same;
    }, 5s);
    return last;
}

lumbrel::status saveBitmap(const image& picture, const std::filesystem::path& path) {
    const size_t rowBytes = stride(picture.width);
    const size_t pixelBytes = rowBytes * static_cast<size_t>(picture.height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixelBytes);
    std::string bytes;
    bytes.reserve(file.bfSize);
    append(bytes, file);
    append(bytes, topDown24(picture.width, picture.height));
    // Zero to three bytes: at width 5 it is 16 - 15 = 1.
    const std::string padding(rowBytes - static_cast<size_t>(picture.width) * 3, '\0');
    for (int y = 0; y < picture.height; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3;
        bytes.append(reinterpret_cast<const char*>(picture.bgr.data() + start), static_cast<size_t>(picture.width) * 3);
        bytes += padding;
    }
    return writeBytes(path, bytes);
}

}  // namespace lumbrel::e2e
