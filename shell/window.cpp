// The record itself and its DPI scaling.

#include <cstdint>

#include "shell/win32_values.h"
#include "shell/window.h"

namespace lumbrel {

window::window(desktop& d, clockSource& c, fileOps& f, settings s)
    : os(d), clock(c), files(f), config(std::move(s)) {}

int window::px(int v) const {
    return static_cast<int>((static_cast<std::int64_t>(v) * dpi + 48) / 96);
}

handle window::makeFont(int size, int weight) {
    // A negative height asks for that character height rather than that cell height.
    return os.createFont(fontSpec{-px(size), weight, win::defaultCharset, win::cleartypeQuality, u"Segoe UI"});
}

}  // namespace lumbrel
