// The windows' drawing resources, the main window's creation, and DPI scaling, at start-up and
// when a window moves to a monitor of another scale.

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
constexpr std::uintptr_t runningResource = 2;
constexpr std::uintptr_t pausedResource = 3;
constexpr std::uintptr_t stoppedResource = 4;
constexpr int minimumDpi = 96;

}  // namespace

int windowSet::px(int v) const {
    return scaled(v, dpi_);
}

ownedHandle<fontHandle> windowSet::makeFont(int size, int weight, int dpi, std::u16string face,
                                           std::uint32_t pitchAndFamily) {
    // A negative height asks for that character height rather than that cell height.
    const fontHandle made = os_.createFont(
        fontSpec{-scaled(size, dpi), weight, win::defaultCharset, win::cleartypeQuality, std::move(face), pitchAndFamily});
    return ownedHandle<fontHandle>(made, {&os_, &desktop::deleteObject});
}

void windowSet::makeFontsAt(int dpi) {
    if (fonts_.contains(dpi)) {
        return;
    }
    fontSet made;
    made.regular = makeFont(15, win::fwNormal, dpi, u"Segoe UI");
    made.title = makeFont(23, win::fwBold, dpi, u"Segoe UI");
    // Asked for by name, a missing face would be replaced by a proportional one and the report
    // columns would not line up; Courier New is on every Windows, and the fixed pitch keeps the
    // mapper to monospaced faces should even that be gone.
    if (reportFace_.empty()) {
        reportFace_ = os_.fontFamilyInstalled(u"Consolas") ? u"Consolas" : u"Courier New";
    }
    made.report = makeFont(15, win::fwNormal, dpi, reportFace_, win::fixedPitch | win::ffModern);
    fonts_.emplace(dpi, std::move(made));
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
    case fontRole::report:
        return found->second.report.get();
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

rect windowSet::mainFrame(int dpi) const {
    rect frame{0, 0, 0, 0};
    os_.adjustWindowRectEx(frame, win::mainWindowStyle, 0, static_cast<std::uint32_t>(dpi));
    return frame;
}

bool windowSet::sizeAt(windowHandle top, int dpi, extent& size) const {
    dpi = std::max(dpi, minimumDpi);
    if (top && top == hwnd_) {
        // What the user added beyond the start-up client area scales with the DPI; the start-up
        // area itself is scaled from its units, so that it comes out exactly as at start-up.
        const rect before = mainFrame(dpi_);
        const rect after = mainFrame(dpi);
        const auto grown = [&](int outer, int frame, int startUnits) {
            const int extra = std::max(0, outer - frame - scaled(startUnits, dpi_));
            return scaled(startUnits, dpi) + static_cast<int>((static_cast<std::int64_t>(extra) * dpi + dpi_ / 2) / dpi_);
        };
        const int width = grown(size.Width, before.Right - before.Left, startWidth);
        const int height = grown(size.Height, before.Bottom - before.Top, startHeight);
        size = extent{width + after.Right - after.Left, height + after.Bottom - after.Top};
        return true;
    }
    if (top && top == mini_) {
        size = miniSize(dpi);
        return true;
    }
    if (const auto found = fixed_.find(top); top && found != fixed_.end()) {
        size = outerSize(found->second.frame, dpi);
        return true;
    }
    return false;
}

const int* windowSet::dpiSlot(windowHandle top) const {
    if (!top) {
        return nullptr;
    }
    if (top == hwnd_) {
        return &dpi_;
    }
    if (top == mini_) {
        return &miniDpi_;
    }
    const auto found = fixed_.find(top);
    return found == fixed_.end() ? nullptr : &found->second.dpi;
}

int windowSet::dpiOf(windowHandle top) const {
    const int* const slot = dpiSlot(top);
    return slot ? *slot : dpi_;
}

void windowSet::changeDpi(windowHandle top, int dpi, const rect& suggested) {
    // The set's own record, reached through the one lookup.
    int* const drawnAt = const_cast<int*>(dpiSlot(top));
    if (drawnAt == nullptr) {
        return;
    }
    dpi = std::max(dpi, minimumDpi);
    *drawnAt = dpi;
    makeFontsAt(dpi);
    for (auto& [id, c] : controls_) {
        if (c.Parent == top) {
            os_.sendMessage(c.HWND, win::wmSetFont, fontAt(dpi, c.Font).word(), 1);
        }
    }
    if (top == hwnd_) {
        // For the client area the suggested rectangle leaves. The move then sends WM_SIZE with
        // the client area the window really has, whose layout is the last word.
        const rect frame = mainFrame(dpi);
        layoutMain(suggested.Right - suggested.Left - (frame.Right - frame.Left),
                   suggested.Bottom - suggested.Top - (frame.Bottom - frame.Top));
    } else {
        placeAsMade(top);
    }
    os_.moveWindow(top, suggested, true);
    // Only now is no control drawn with the fonts of a DPI no window is at any more.
    std::erase_if(fonts_, [&](const auto& entry) {
        const int at = entry.first;
        return at != dpi_ && !(mini_ && at == miniDpi_) &&
               std::none_of(fixed_.begin(), fixed_.end(), [at](const auto& f) { return f.second.dpi == at; });
    });
}

void windowSet::matchMonitorDpi(windowHandle top, const cornerAt& where) {
    const int* const madeFor = dpiSlot(top);
    const auto reported = static_cast<int>(os_.dpiForWindow(top));
    // 0: no such window.
    if (madeFor == nullptr || reported == 0) {
        return;
    }
    const int given = std::max(reported, minimumDpi);
    rect now;
    if (given == *madeFor || !os_.windowRect(top, now)) {
        return;
    }
    extent size{now.Right - now.Left, now.Bottom - now.Top};
    sizeAt(top, given, size);
    const point corner = where ? where(given, size) : point{now.Left, now.Top};
    changeDpi(top, given, rect{corner.X, corner.Y, corner.X + size.Width, corner.Y + size.Height});
}

void windowSet::placeAsMade(windowHandle top) {
    const int dpi = dpiOf(top);
    for (const auto& [id, c] : controls_) {
        if (c.Parent == top) {
            const int left = scaled(c.Units.Left, dpi);
            const int upper = scaled(c.Units.Top, dpi);
            os_.moveWindow(c.HWND,
                           rect{left, upper, left + scaled(c.Units.Right - c.Units.Left, dpi),
                                upper + scaled(c.Units.Bottom - c.Units.Top, dpi)},
                           true);
        }
    }
}

extent windowSet::outerSize(const fixedFrame& frame, int dpi) const {
    rect outer{0, 0, scaled(frame.clientWidth, dpi), scaled(frame.clientHeight, dpi)};
    os_.adjustWindowRectEx(outer, frame.style, frame.exStyle, static_cast<std::uint32_t>(dpi));
    return extent{outer.Right - outer.Left, outer.Bottom - outer.Top};
}

windowHandle windowSet::createFixed(windowSpec shape, const fixedFrame& frame, int dpi) {
    dpi = std::max(dpi, minimumDpi);
    const extent size = outerSize(frame, dpi);
    shape.Style = frame.style;
    shape.ExStyle = frame.exStyle;
    shape.Width = size.Width;
    shape.Height = size.Height;
    shape.Instance = instance_;
    const windowHandle made = os_.createWindow(shape);
    if (made) {
        makeFontsAt(dpi);
        fixed_[made] = fixedWindow{frame, dpi};
    }
    return made;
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
    running_ = os_.loadSmallIcon(instance_, runningResource);
    paused_ = os_.loadSmallIcon(instance_, pausedResource);
    stopped_ = os_.loadSmallIcon(instance_, stoppedResource);
    cursor_ = os_.loadCursor(instanceHandle{}, win::idcArrow);
    brush_ = ownedHandle<brushHandle>(os_.createSolidBrush(win::backgroundColour), {&os_, &desktop::deleteObject});
    makeFontsAt(dpi_);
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
    // Windows places it, on the monitor the program was started from, which may be drawn at
    // another DPI than the system's.
    matchMonitorDpi(hwnd_);
    return true;
}

iconHandle windowSet::trayIconFor(trayState state) const {
    iconHandle shown;
    switch (state) {
    case trayState::running:
        shown = running_;
        break;
    case trayState::paused:
        shown = paused_;
        break;
    case trayState::stopped:
        shown = stopped_;
        break;
    }
    return shown ? shown : icon_;
}

windowHandle windowSet::controlHandle(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? windowHandle{} : found->second.HWND;
}

}  // namespace lumbrel
