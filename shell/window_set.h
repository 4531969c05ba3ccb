#pragma once
// The tracker's top-level windows and their controls, with what they are drawn with: each
// window's DPI, the icon, the background brush and the fonts. The brush and the fonts are given
// back when the set goes, after the windows that drew with them.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.h"
#include "shell/message_handler.h"
#include "shell/owned_handle.h"
#include "shell/part_access.h"
#include "shell/tray_area.h"

namespace lumbrel {

// The window class once registered. Windows deletes the class's background brush when the class is
// unregistered, and the program must not delete it itself, so the registration owns that brush.
// Unregistering fails while a window of the class is left (a fault ended the program): the class
// and its brush then go with the process.
struct classRegistration {
    desktop* os = nullptr;
    std::u16string name;
    instanceHandle instance;
    bool operator()(brushHandle /*background brush*/) const { return os->unregisterClass(name, instance); }
};

enum class fontRole { regular, title, report };

struct control {
    windowHandle HWND;
    std::string Last;  // the last text given to the control
    windowHandle Parent;  // the top-level window it lies in
    fontRole Font = fontRole::regular;
    rect Units;  // where it was made, in 96-DPI units
};

// A top-level window whose client area never changes size (the Correct window, the prompt after
// an absence): its style and its client area in 96-DPI units.
struct fixedFrame {
    int clientWidth = 0;
    int clientHeight = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};

// The fonts of one DPI, shared by the windows drawn at it.
struct fontSet {
    ownedHandle<fontHandle> regular;
    ownedHandle<fontHandle> title;
    ownedHandle<fontHandle> report;
};

class windowSet {
public:
    explicit windowSet(desktop& os) : os_(os) {}

    // The DPI, icon, brush and fonts the windows are drawn with.
    void prepare();
    // The window class bound to `handler`, then the main window with its controls. False, the
    // user told, when either could not be made.
    bool createMain(messageHandler& handler);
    // Creates the mini timer with its controls the first time and shows it without activating
    // it. False when it could not be created.
    bool showMini();
    // The mini timer is gone (WM_DESTROY); the next `showMini` makes a new one.
    void forgetMini() { mini_ = windowHandle{}; }
    // The outer size of a window of `frame` at `dpi`.
    extent outerSize(const fixedFrame& frame, int dpi) const;
    // Makes a top-level window of `frame` drawn at `dpi`, with `shape`'s class, title, place and
    // owner; its controls, made with `element`, are drawn at that DPI and follow it when the
    // window moves to a monitor of another scale. Null when it could not be made.
    windowHandle createFixed(windowSpec shape, const fixedFrame& frame, int dpi);
    // A window of `createFixed` is gone (WM_DESTROY).
    void forgetFixed(windowHandle top) { fixed_.erase(top); }

    // WM_DPICHANGED: `top` is now on a monitor drawn at `dpi`. It takes the rectangle Windows
    // suggests, which keeps it on that monitor, and its controls are placed and given fonts
    // exactly as they are made at that DPI.
    void changeDpi(windowHandle top, int dpi, const rect& suggested);
    // Where a window goes for its outer size at a DPI: the top-left corner.
    using cornerAt = std::function<point(int dpi, extent size)>;
    // `top` was just made, with its controls, for the DPI the set keeps for it. Per-monitor
    // awareness gives it the DPI of the monitor it landed on, and no WM_DPICHANGED says so: where
    // that DPI is another, it is laid out again at it as a DPI change lays it out, at `where`, or
    // where it was made when that is empty.
    void matchMonitorDpi(windowHandle top, const cornerAt& where = {});
    // WM_GETDPISCALEDSIZE: `size`, the outer size of `top` now, becomes its outer size at `dpi`:
    // the size it is made with at that DPI, plus what the user added to the main window, scaled.
    // False for a window not of the set.
    bool sizeAt(windowHandle top, int dpi, extent& size) const;

    // The one way a control is made: scaled, with the regular font, shown.
    void element(windowHandle parent, int id, std::string_view className, std::string_view initialText, int x, int y,
                 int width, int height, std::uint32_t style);
    // The one way a control's text changes; a text equal to the last one given makes no call.
    void text(int id, std::string_view newText);
    // The control's window handle, or 0 when no control has that id (the mini timer's controls
    // before it exists); every desktop call on 0 does nothing.
    windowHandle controlHandle(int id) const;
    int px(int v) const;  // 96-DPI units at the main window's DPI
    // Gives control `id` the font of `role`, now and after every DPI change.
    void useFont(int id, fontRole role);
    // Places the main window's controls for a client area of that many pixels.
    void layoutMain(int clientWidth, int clientHeight);
    // The main window's outer size at its start-up client size: it is never made smaller.
    point smallestMain() const;

    windowHandle hwnd() const { return hwnd_; }  // the main window
    windowHandle mini() const { return mini_; }
    iconHandle icon() const { return icon_; }
    // The notification area's icon for a state; the application's icon where it did not load.
    iconHandle trayIconFor(trayState state) const;
    brushHandle brush() const { return brush_ ? brush_.get() : registration_.get(); }
    fontHandle font() const { return fontAt(dpi_, fontRole::regular); }
    fontHandle titleFont() const { return fontAt(dpi_, fontRole::title); }
    fontHandle reportFont() const { return fontAt(dpi_, fontRole::report); }
    int dpi() const { return dpi_; }  // the main window's
    int miniDpi() const { return miniDpi_; }
    // The system DPI, which a window is made for when nothing says which monitor it lands on.
    int systemDpi() const { return systemDpi_; }
    // The DPI `top` is drawn at: one of the set's windows, else the main window's.
    int dpiOf(windowHandle top) const;
    instanceHandle instance() const { return instance_; }
    const std::map<int, control>& controls() const { return controls_; }
    const std::vector<int>& taskControls() const { return taskControls_; }
    const std::vector<int>& reportControls() const { return reportControls_; }

private:
    ownedHandle<fontHandle> makeFont(int size, int weight, int dpi, std::u16string face, std::uint32_t pitchAndFamily = 0);
    void setup();
    // Where the DPI of `top` is kept; null for a window not of the set.
    const int* dpiSlot(windowHandle top) const;
    // The fonts of `dpi`, made the first time a window is drawn at it.
    void makeFontsAt(int dpi);
    fontHandle fontAt(int dpi, fontRole role) const;
    // The frame and caption around the main window's client area at `dpi`.
    rect mainFrame(int dpi) const;
    // Places the controls of `top` where they are made at its DPI.
    void placeAsMade(windowHandle top);
    // The mini timer's outer size at `dpi`.
    static extent miniSize(int dpi);
    // Where the mini timer opens at `dpi`: by the work area's top right corner when `area` is
    // known.
    static point miniPlace(int dpi, const rect* area);

    desktop& os_;
    windowHandle hwnd_;
    windowHandle mini_;
    instanceHandle instance_;
    iconHandle icon_;
    iconHandle running_;
    iconHandle paused_;
    iconHandle stopped_;
    cursorHandle cursor_;
    // The brush until the class takes it; then the class's, released with it.
    ownedHandle<brushHandle> brush_;
    owned<brushHandle, classRegistration> registration_;
    // By DPI. A set goes after a DPI change that leaves neither window drawn at it.
    std::map<int, fontSet> fonts_;
    std::u16string reportFace_;
    int systemDpi_ = 96;
    int dpi_ = 96;      // the main window's
    int miniDpi_ = 96;  // the mini timer's
    struct fixedWindow {
        fixedFrame frame;
        int dpi = 96;
    };
    std::map<windowHandle, fixedWindow> fixed_;
    std::map<int, control> controls_;
    std::vector<int> taskControls_;    // shown only in the Tasks view
    std::vector<int> reportControls_;  // shown only in the report views

    friend struct testing::partAccess;
};

}  // namespace lumbrel
