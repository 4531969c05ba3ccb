#pragma once
// The tracker's two top-level windows and their controls, with what they are drawn with: the
// system DPI, the icon, the background brush and the fonts. The brush and the fonts are given back
// when the set goes, after the windows that drew with them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.h"
#include "shell/message_handler.h"
#include "shell/owned_handle.h"
#include "shell/part_access.h"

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

struct control {
    windowHandle HWND;
    std::string Last;  // the last text given to the control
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

    // The one way a control is made: scaled, with the regular font, shown.
    void element(windowHandle parent, int id, std::string_view className, std::string_view initialText, int x, int y,
                 int width, int height, std::uint32_t style);
    // The one way a control's text changes; a text equal to the last one given makes no call.
    void text(int id, std::string_view newText);
    // The control's window handle, or 0 when no control has that id (the mini timer's controls
    // before it exists); every desktop call on 0 does nothing.
    windowHandle controlHandle(int id) const;
    int px(int v) const;  // 96-DPI units at the system DPI
    // Places the main window's controls for a client area of that many pixels.
    void layoutMain(int clientWidth, int clientHeight);
    // The main window's outer size at its start-up client size: it is never made smaller.
    point smallestMain() const;

    windowHandle hwnd() const { return hwnd_; }  // the main window
    windowHandle mini() const { return mini_; }
    iconHandle icon() const { return icon_; }
    brushHandle brush() const { return brush_ ? brush_.get() : registration_.get(); }
    fontHandle font() const { return font_.get(); }
    fontHandle titleFont() const { return titleFont_.get(); }
    fontHandle reportFont() const { return reportFont_.get(); }
    int dpi() const { return dpi_; }
    instanceHandle instance() const { return instance_; }
    const std::map<int, control>& controls() const { return controls_; }
    const std::vector<int>& taskControls() const { return taskControls_; }
    const std::vector<int>& reportControls() const { return reportControls_; }

private:
    ownedHandle<fontHandle> makeFont(int size, int weight, std::u16string face, std::uint32_t pitchAndFamily = 0);
    void setup();

    desktop& os_;
    windowHandle hwnd_;
    windowHandle mini_;
    instanceHandle instance_;
    iconHandle icon_;
    cursorHandle cursor_;
    // The brush until the class takes it; then the class's, released with it.
    ownedHandle<brushHandle> brush_;
    owned<brushHandle, classRegistration> registration_;
    ownedHandle<fontHandle> font_;
    ownedHandle<fontHandle> titleFont_;
    ownedHandle<fontHandle> reportFont_;
    int dpi_ = 96;
    std::map<int, control> controls_;
    std::vector<int> taskControls_;    // shown only in the Tasks view
    std::vector<int> reportControls_;  // shown only in the report views

    friend struct testing::partAccess;
};

}  // namespace lumbrel
