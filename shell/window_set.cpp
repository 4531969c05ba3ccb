// The windows' drawing resources, the main window's creation, and DPI scaling, at start-up and
// when a window moves to a monitor of another scale.

#include "shell/window_set.h"

#include <algorithm>
#include <cstdint>

#include "shell/helpers.h"
#include "shell/names.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr std::uintptr_t iconResource = 1;
constexpr int minimumDpi = 96;
// The main window's client area and the mini timer's outer size, in 96-DPI units.
constexpr int mainWidth = 690;
constexpr int mainHeight = 478;
constexpr int miniWidth = 126;
constexpr int miniHeight = 176;

}  // namespace

int windowSet::pxAt(int v, int dpi) {
    return static_cast<int>((static_cast<std::int64_t>(v) * dpi + 48) / 96);
}

rect windowSet::placeOf(const control& c) const {
    const int dpi = dpiOf(c.Parent);
    const int left = pxAt(c.Units.x, dpi);
    const int top = pxAt(c.Units.y, dpi);
    return rect{left, top, left + pxAt(c.Units.width, dpi), top + pxAt(c.Units.height, dpi)};
}

ownedHandle<fontHandle> windowSet::makeFont(int size, int weight, int dpi) {
    // A negative height asks for that character height rather than that cell height.
    const fontHandle made =
        os_.createFont(fontSpec{-pxAt(size, dpi), weight, win::defaultCharset, win::cleartypeQuality, u"Segoe UI"});
    return ownedHandle<fontHandle>(made, {&os_, &desktop::deleteObject});
}

const fontSet& windowSet::fontsAt(int dpi) {
    auto found = fonts_.find(dpi);
    if (found == fonts_.end()) {
        fontSet made;
        made.regular = makeFont(15, win::fwNormal, dpi);
        made.title = makeFont(23, win::fwBold, dpi);
        found = fonts_.emplace(dpi, std::move(made)).first;
    }
    return found->second;
}

fontHandle windowSet::fontAt(int dpi, fontRole role) const {
    const auto found = fonts_.find(dpi);
    if (found == fonts_.end()) {
        return fontHandle{};
    }
    switch (role) {
    case fontRole::regular:
        return found->second.regular.get();
    case fontRole::title:
        return found->second.title.get();
    }
    return fontHandle{};
}

void windowSet::useFont(int id, fontRole role) {
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return;
    }
    found->second.Font = role;
    os_.sendMessage(found->second.HWND, win::wmSetFont, fontAt(dpiOf(found->second.Parent), role).word(), 1);
}

void windowSet::layOut(windowHandle top) {
    for (const auto& [id, c] : controls_) {
        if (c.Parent != top) {
            continue;
        }
        os_.setWindowPos(c.HWND, placeOf(c));
        os_.sendMessage(c.HWND, win::wmSetFont, fontAt(dpiOf(top), c.Font).word(), 1);
    }
}

extent windowSet::mainOuterSize(int dpi) {
    rect outer{0, 0, pxAt(mainWidth, dpi), pxAt(mainHeight, dpi)};
    os_.adjustWindowRectEx(outer, win::mainWindowStyle, 0, static_cast<std::uint32_t>(dpi));
    return extent{outer.Right - outer.Left, outer.Bottom - outer.Top};
}

extent windowSet::miniOuterSize(int dpi) {
    return extent{pxAt(miniWidth, dpi), pxAt(miniHeight, dpi)};
}

bool windowSet::sizeAt(windowHandle top, int dpi, extent& size) {
    dpi = std::max(dpi, minimumDpi);
    if (top && top == hwnd_) {
        size = mainOuterSize(dpi);
        return true;
    }
    if (top && top == mini_) {
        size = miniOuterSize(dpi);
        return true;
    }
    return false;
}

void windowSet::changeDpi(windowHandle top, int dpi, const rect& suggested) {
    if (!top || (top != hwnd_ && top != mini_)) {
        return;
    }
    dpi = std::max(dpi, minimumDpi);
    (top == hwnd_ ? dpi_ : miniDpi_) = dpi;
    fontsAt(dpi);
    os_.setWindowPos(top, suggested);
    layOut(top);
    // Only now is no control drawn with the fonts of a DPI neither window is at any more.
    std::erase_if(fonts_, [&](const auto& entry) { return entry.first != dpi_ && !(mini_ && entry.first == miniDpi_); });
}

void windowSet::prepare() {
    os_.setProcessDpiAware();
    systemDpi_ = std::max(static_cast<int>(os_.dpiForSystem()), minimumDpi);
    dpi_ = systemDpi_;
    instance_ = os_.moduleHandle();
    icon_ = os_.loadIcon(instance_, iconResource);
    if (!icon_) {
        icon_ = os_.loadIcon(instanceHandle{}, win::idiApplication);
    }
    cursor_ = os_.loadCursor(instanceHandle{}, win::idcArrow);
    brush_ = ownedHandle<brushHandle>(os_.createSolidBrush(win::backgroundColour), {&os_, &desktop::deleteObject});
    fontsAt(dpi_);
}

bool windowSet::createMain(messageHandler& handler) {
    controls_.clear();
    windowClass wc;
    wc.Style = win::csVRedraw | win::csHRedraw;
    wc.Instance = instance_;
    wc.Icon = icon_;
    wc.Cursor = cursor_;
    wc.Background = brush_.get();
    wc.Name = wide(windowClassName);
    wc.SmallIcon = icon_;
    wc.Handler = &handler;
    if (!os_.registerClass(wc)) {
        alert(os_, windowHandle{}, "Could not register the Lumbrel window.", win::mbIconError);
        return false;
    }
    registration_ = owned<brushHandle, classRegistration>(brush_.handOver(), {&os_, wc.Name, instance_});

    // The client area is 690 by 478 units; the window's outer size adds the frame and caption.
    const extent outer = mainOuterSize(dpi_);
    windowSpec shape;
    shape.ClassName = wide(windowClassName);
    shape.Title = wide(productName);
    shape.Style = win::mainWindowStyle;
    shape.X = win::cwUseDefault;
    shape.Y = win::cwUseDefault;
    shape.Width = outer.Width;
    shape.Height = outer.Height;
    shape.Instance = instance_;
    hwnd_ = os_.createWindow(shape);
    if (!hwnd_) {
        alert(os_, windowHandle{}, "Could not open the Lumbrel window.", win::mbIconError);
        return false;
    }
    setup();
    return true;
}

windowHandle windowSet::controlHandle(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? windowHandle{} : found->second.HWND;
}

}  // namespace lumbrel
