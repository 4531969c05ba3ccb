// The windows' drawing resources, the main window's creation, and DPI scaling.

#include "shell/window_set.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "shell/helpers.h"
#include "shell/main_layout.h"
#include "shell/names.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

constexpr std::uintptr_t iconResource = 1;
constexpr std::uint32_t minimumDpi = 96;

}  // namespace

int windowSet::px(int v) const {
    return scaled(v, dpi_);
}

ownedHandle<fontHandle> windowSet::makeFont(int size, int weight, std::u16string face, std::uint32_t pitchAndFamily) {
    // A negative height asks for that character height rather than that cell height.
    const fontHandle made = os_.createFont(
        fontSpec{-px(size), weight, win::defaultCharset, win::cleartypeQuality, std::move(face), pitchAndFamily});
    return ownedHandle<fontHandle>(made, {&os_, &desktop::deleteObject});
}

void windowSet::prepare() {
    os_.setProcessDpiAware();
    dpi_ = static_cast<int>(std::max(os_.dpiForSystem(), minimumDpi));
    instance_ = os_.moduleHandle();
    icon_ = os_.loadIcon(instance_, iconResource);
    if (!icon_) {
        icon_ = os_.loadIcon(instanceHandle{}, win::idiApplication);
    }
    cursor_ = os_.loadCursor(instanceHandle{}, win::idcArrow);
    brush_ = ownedHandle<brushHandle>(os_.createSolidBrush(win::backgroundColour), {&os_, &desktop::deleteObject});
    font_ = makeFont(15, win::fwNormal, u"Segoe UI");
    titleFont_ = makeFont(23, win::fwBold, u"Segoe UI");
    // Asked for by name, a missing face would be replaced by a proportional one and the report
    // columns would not line up; Courier New is on every Windows, and the fixed pitch keeps the
    // mapper to monospaced faces should even that be gone.
    reportFont_ = makeFont(15, win::fwNormal, os_.fontFamilyInstalled(u"Consolas") ? u"Consolas" : u"Courier New",
                           win::fixedPitch | win::ffModern);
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

    // The window's outer size adds the frame and caption to the start-up client area.
    const point outer = smallestMain();
    windowSpec shape;
    shape.ClassName = wide(windowClassName);
    shape.Title = wide(productName);
    shape.Style = win::mainWindowStyle;
    shape.X = win::cwUseDefault;
    shape.Y = win::cwUseDefault;
    shape.Width = outer.X;
    shape.Height = outer.Y;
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
