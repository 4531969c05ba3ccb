/*
 * Simulates the part of the Win32 desktop the tracker uses, holding windows, menus, timers, fonts
 * and a message queue in plain containers that tests read and change. createWindow adds an entry
 * to the window map, and later calls mostly reach it through live(), so a destroyed window stays
 * readable but refuses further work. Posted messages go from the queue through getMessage to
 * isDialogMessage or translateAndDispatch, and from there to the handler that registerClass
 * stored, which may call back into the desktop. The class must therefore be registered before its
 * windows are made. Most calls leave a log line that begins with their name, which calls() filters
 * by.
 */
#include "tests/shell/fake_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "ledger/text/unicode.h"
#include "shell/win32_values.h"
#include "shell/message_handler.h"

namespace lumbrel::testing {

namespace {

std::string utf8(std::u16string_view text) {
    return utf16ToUtf8(text);
}

// Class names compare without regard to ASCII case, as Windows compares them.
bool sameClassName(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

// The frame the fake's AdjustWindowRectEx draws around a client area, whatever the DPI and style.
constexpr std::int32_t frameEdge = 3;
constexpr std::int32_t captionHeight = 23;

// Each put overload writes a space first, so a log line is the call's name followed by its
// arguments. calls() cuts the name off at the first space; texts with spaces of their own are not
// quoted.
void put(std::ostringstream& out, const std::string& s) {
    out << ' ' << s;
}
void put(std::ostringstream& out, std::string_view s) {
    out << ' ' << s;
}
void put(std::ostringstream& out, const std::u16string& s) {
    out << ' ' << utf8(s);
}
// More specialized than the Number template below, so a handle is written as its word and never
// reaches the unary plus there.
template <class Kind>
void put(std::ostringstream& out, handleOf<Kind> h) {
    out << ' ' << h.word();
}
template <class Number>
void put(std::ostringstream& out, Number n) {
    // The unary plus promotes small integer types to int, so a value of character size is written
    // as a number and not as a letter.
    out << ' ' << +n;
}

}  // namespace

template <class... Args>
void fakeDesktop::record(std::string_view name, const Args&... args) {
    // The arguments were already evaluated by the caller at this point, which is why window names
    // are passed through logName and not nameOf.
    if (!recording) {
        return;
    }
    std::ostringstream out;
    out << name;
    (put(out, args), ...);
    log.push_back(out.str());
}

// ---- Reading the simulation ---------------------------------------------------------------------

windowHandle fakeDesktop::mainWindow() const {
    // Compares the title the window was created with. setWindowText changes only `text`, so the
    // window is still found after its caption changes. A destroyed window is found too, and the
    // earliest of several wins.
    for (const auto& [h, w] : windows) {
        if (!w.shape.Parent && w.shape.Title == u"Orvane Lumbrel by Mirt") {
            return h;
        }
    }
    return windowHandle{};
}

windowHandle fakeDesktop::miniWindow() const {
    for (const auto& [h, w] : windows) {
        if (!w.shape.Parent && w.shape.Title == u"Lumbrel") {
            return h;
        }
    }
    return windowHandle{};
}

// A child window keeps its control id in the field where a top-level window has its menu, as
// CreateWindowEx does. The search covers the children of all windows, and the first one made with
// the id wins.
windowHandle fakeDesktop::control(int id) const {
    for (const auto& [h, w] : windows) {
        if (isChild(w) && w.shape.MenuOrId == static_cast<std::uintptr_t>(id)) {
            return h;
        }
    }
    return windowHandle{};
}

// Throws std::out_of_range for a handle this desktop never made, which stops the test at the
// mistake, where operator[] would quietly add an empty window.
fakeWindow& fakeDesktop::at(windowHandle h) {
    return windows.at(h);
}

std::string fakeDesktop::textOf(windowHandle h) const {
    return utf8(windows.at(h).text);
}

std::vector<std::string> fakeDesktop::rowsOf(windowHandle h) const {
    std::vector<std::string> out;
    for (const std::u16string& row : windows.at(h).rows) {
        out.push_back(utf8(row));
    }
    return out;
}

std::vector<std::string> fakeDesktop::calls(std::string_view name) const {
    return calls({name});
}

// Keeps the order of the log across all the names, so a test can check how different calls
// interleave. Names match whole: asking for "setText" does not bring "setTextColor". An entry
// without arguments has no space, and substr then takes all of it.
std::vector<std::string> fakeDesktop::calls(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        const std::string_view entryName = std::string_view(entry).substr(0, entry.find(' '));
        for (const std::string_view name : names) {
            if (entryName == name) {
                out.push_back(entry);
            }
        }
    }
    return out;
}

// Gives names that do not depend on handle numbers where it can: "0" for no window, "#12" for a
// control with id 12, "main" or "mini" for the two known titles. Another top-level window is "top"
// with its number, and a handle not made here is "h" with its number.
std::string fakeDesktop::nameOf(windowHandle h) const {
    if (!h) {
        return "0";
    }
    const auto found = windows.find(h);
    if (found == windows.end()) {
        std::ostringstream out;
        out << "h" << h.word();
        return out.str();
    }
    if (isChild(found->second)) {
        return "#" + std::to_string(found->second.shape.MenuOrId);
    }
    return h == miniWindow() ? "mini" : h == mainWindow() ? "main" : "top" + std::to_string(h.word());
}

// Spares the window searches in nameOf while nothing is being recorded.
std::string fakeDesktop::logName(windowHandle h) const {
    return recording ? nameOf(h) : std::string();
}

// Tells whether getMessage has something to hand out: a posted message, a quit not yet reported,
// or a ticking timer. endsGiven_ counts the ends already given, so a quit counts as waiting only
// once.
bool fakeDesktop::messageWaiting() const {
    return !queue.empty() || (quitPosted && endsGiven_ == 0) || (timersTick && !timers.empty());
}

// Changes the text as a user's typing would, but leaves no log entry and sends the handler
// nothing.
void fakeDesktop::type(windowHandle h, std::u16string_view typed) {
    windows.at(h).text = std::u16string(typed);
}

// Also true for a destroyed window of the class. destroyWindow relies on that to deliver
// WM_DESTROY after marking the window, so callers that need a living window must check that
// themselves.
bool fakeDesktop::ourClass(windowHandle h) const {
    const auto found = windows.find(h);
    return found != windows.end() && registeredClass && found->second.shape.ClassName == registeredClass->Name;
}

// Gives null both for a handle never made and for a destroyed window. destroyWindow marks entries
// and does not erase them, so this test is what makes later calls fail.
fakeWindow* fakeDesktop::live(windowHandle h) {
    const auto found = windows.find(h);
    return found == windows.end() || found->second.destroyed ? nullptr : &found->second;
}

bool fakeDesktop::classExists(std::u16string_view name) const {
    // registeredClass keeps its value after unregisterClass, so the flag has to be asked as well.
    if (registeredClass && !classUnregistered && sameClassName(registeredClass->Name, name)) {
        return true;
    }
    // The system's control classes the tracker creates.
    for (const std::u16string_view system : {u"BUTTON", u"STATIC", u"EDIT", u"LISTBOX", u"COMBOBOX"}) {
        if (sameClassName(system, name)) {
            return true;
        }
    }
    return false;
}

bool fakeDesktop::isDropDownList(const fakeWindow& w) {
    // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together. Testing for
    // a nonzero result would accept those two styles as well, so the masked value must equal the
    // whole.
    return sameClassName(w.shape.ClassName, u"COMBOBOX") && (w.shape.Style & win::cbsDropDownList) == win::cbsDropDownList;
}

// The next control after `from` that Tab reaches in `dialog`: visible, enabled, with WS_TABSTOP,
// in the order the controls were made, round to the first; 0 when there is none.
windowHandle fakeDesktop::nextTabStop(windowHandle dialog, windowHandle from) const {
    std::vector<windowHandle> stops;
    for (const auto& [h, w] : windows) {
        if (isChild(w) && w.shape.Parent == dialog && !w.destroyed && w.visible && w.enabled &&
            (w.shape.Style & win::wsTabStop)) {
            stops.push_back(h);  // handles grow: the map's order is the order of creation
        }
    }
    if (stops.empty()) {
        return windowHandle{};
    }
    // With stops 5, 7 and 9, Tab goes from 7 to 9 and from 9 round to 5. A focus that is on none
    // of them, such as 6, also goes to 5.
    const auto at = std::find(stops.begin(), stops.end(), from);
    return at == stops.end() || at + 1 == stops.end() ? stops.front() : *(at + 1);
}

bool fakeDesktop::isChild(const fakeWindow& w) {
    return (w.shape.Style & win::wsChild) != 0;
}

// Alt with a letter: the first control of `dialog` whose text has that letter after '&'. A button
// is clicked; a disabled or hidden control is passed over, as the dialog manager does.
void fakeDesktop::pressMnemonic(windowHandle dialog, char16_t letter) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (const auto& [h, w] : windows) {
        if (!isChild(w) || w.shape.Parent != dialog || w.destroyed || !w.visible || !w.enabled) {
            continue;
        }
        // Only the first '&' counts, and a character must follow it: "E&xport" answers to x and X,
        // while a text ending in '&' answers to nothing.
        const std::size_t amp = w.text.find(u'&');
        if (amp == std::u16string::npos || amp + 1 >= w.text.size() || lower(w.text[amp + 1]) != lower(letter)) {
            continue;
        }
        if (sameClassName(w.shape.ClassName, u"BUTTON")) {
            focused = h;
            // The id alone fills wparam. For ids below 65536 the high word is then 0, which is
            // BN_CLICKED, and lparam carries the button's handle as in a real click.
            if (handler && ourClass(dialog)) {
                handler->windowProc(dialog, win::wmCommand, static_cast<wparam>(w.shape.MenuOrId),
                                    static_cast<lparam>(h.word()));
            }
        }
        // A label's mnemonic asks the window for the next control with WM_NEXTDLGCTL, which only
        // the dialog box class handles: in a window of a class of its own nothing moves.
        return;
    }
}

// Finds destroyed menus too, since they stay in the list for tests to read. Callers that must not
// use one check its flag.
popupMenu* fakeDesktop::menuOf(menuHandle h) {
    for (popupMenu& m : menus) {
        if (m.menu == h) {
            return &m;
        }
    }
    return nullptr;
}

// ---- desktop ----------------------------------------------------------------------------------

std::string fakeDesktop::environmentVariable(std::string_view name) {
    record("environmentVariable", name);
    // A variable that is not set gives an empty string, so the caller cannot tell it from one set
    // to nothing.
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

instanceHandle fakeDesktop::moduleHandle() {
    record("moduleHandle");
    return module;
}

std::uint32_t fakeDesktop::currentProcessId() {
    return processId;
}

kernelObjectHandle fakeDesktop::createMutex(const std::u16string& name, std::uint32_t& lastError) {
    record("createMutex", name);
    // Set on success as well as on failure: CreateMutex gives a valid handle even when the mutex
    // existed before, and only the last error tells the two apart.
    lastError = mutexLastError;
    if (mutexFails) {
        return kernelObjectHandle{};
    }
    return kernelObjectHandle{0x77};
}

bool fakeDesktop::ownedByCurrentUser(kernelObjectHandle object) {
    record("ownedByCurrentUser", object);
    // As GetSecurityInfo, which needs a handle that is open.
    EXPECT_EQ(object, kernelObjectHandle{0x77}) << "the owner of a handle that is not the mutex";
    return !mutexOwnedByAnotherAccount;
}

bool fakeDesktop::closeHandle(kernelObjectHandle h) {
    record("closeHandle", h);
    // No list of open handles is kept, so any handle but 0 closes, even twice. The log shows how
    // often it happened.
    return static_cast<bool>(h);
}

windowHandle fakeDesktop::findWindow(const std::u16string& className) {
    record("findWindow", className);
    return otherInstanceWindow;
}

bool fakeDesktop::allowSetForegroundWindow(std::uint32_t pid) {
    record("allowSetForegroundWindow", pid);
    return true;
}

// Only for a window of this process that exists, as ChangeWindowMessageFilterEx allows it.
bool fakeDesktop::allowMessageFromLowerLevels(windowHandle window, std::uint32_t message) {
    record("allowMessageFromLowerLevels", logName(window), message);
    return live(window) != nullptr && message != 0;
}

bool fakeDesktop::postMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    record("postMessage", logName(window), message, w, l);
    // A message for no window is queued too, like a thread message: getMessage hands it out, but
    // translateAndDispatch finds no window to give it to.
    if (!window || live(window)) {
        queue.push_back(queued(window, message, w, l));
        return true;
    }
    // A window this desktop never made belongs to another process (another instance's); one it
    // destroyed takes nothing.
    return !windows.contains(window);
}

bool fakeDesktop::setProcessDpiAware() {
    record("setProcessDpiAware");
    return true;
}

std::uint32_t fakeDesktop::dpiForSystem() {
    record("dpiForSystem");
    return systemDpi;
}

iconHandle fakeDesktop::loadIcon(instanceHandle instance, std::uintptr_t resource) {
    record("loadIcon", instance, resource);
    if (!instance) {
        return iconHandle{0x1C0};  // the stock icon
    }
    return iconResourceLoads ? iconHandle{0x1C1} : iconHandle{};
}

iconHandle fakeDesktop::loadSmallIcon(instanceHandle instance, std::uintptr_t resource) {
    record("loadSmallIcon", instance, resource);
    // Only resources 2 to 4 load, and each has a handle of its own, such as 0x1D3 for resource 3,
    // so a test can tell which icon the tray was given.
    if (!instance || !trayIconsLoad || resource < 2 || resource > 4) {
        return iconHandle{};
    }
    return iconHandle{0x1D0 + resource};
}

cursorHandle fakeDesktop::loadCursor(instanceHandle instance, std::uintptr_t resource) {
    record("loadCursor", instance, resource);
    return cursorHandle{0xC0};
}

brushHandle fakeDesktop::createSolidBrush(std::uint32_t colorref) {
    record("createSolidBrush", colorref);
    // The first brush has a fixed handle that a test can name; later ones get fresh handles. All
    // are entered in gdiObjects, so what remains there at the end was not deleted.
    const brushHandle made = brushesMade_++ == 0 ? brushHandle{0xB0} : newHandle<brushHandle>();
    gdiObjects.insert(made.word());
    return made;
}

fontHandle fakeDesktop::createFont(const fontSpec& font) {
    record("createFont", font.Height, font.Weight, font.CharSet, font.Quality, font.Face);
    fonts.push_back(font);
    // The spec is pushed first, so the handle encodes its place in the list: 0xF1 for the first
    // font, 0xF2 for the second. fontOf reverses this, and for that reason deleting a font must
    // not shorten `fonts`.
    const fontHandle made{0xF0 + fonts.size()};
    gdiObjects.insert(made.word());
    return made;
}

bool fakeDesktop::deleteObject(fontHandle font) {
    record("deleteObject", font);
    return deleteGdiObject(font.word());
}

bool fakeDesktop::deleteObject(brushHandle brush) {
    record("deleteObject", brush);
    return deleteGdiObject(brush.word());
}

bool fakeDesktop::deleteGdiObject(std::uintptr_t word) {
    // An unknown handle, or one deleted already, is refused.
    return gdiObjects.erase(word) == 1;
}

std::uint32_t fakeDesktop::registerWindowMessage(const std::u16string& name) {
    record("registerWindowMessage", name);
    return taskbarCreatedMessage;
}

bool fakeDesktop::registerClass(const windowClass& wc) {
    record("registerClass", wc.Name);
    // The real desktop refuses a class without a handler; Windows a name that is taken.
    if (!classRegisters || wc.Handler == nullptr ||
        (registeredClass && !classUnregistered && sameClassName(registeredClass->Name, wc.Name))) {
        return false;
    }
    registeredClass = wc;
    classUnregistered = false;
    // From here on this handler receives what is sent or dispatched to windows of the class.
    // Windows of the system's control classes never reach it.
    handler = wc.Handler;
    return true;
}

bool fakeDesktop::unregisterClass(const std::u16string& name, instanceHandle instance) {
    record("unregisterClass", name, instance);
    if (!registeredClass || classUnregistered || !sameClassName(registeredClass->Name, name) ||
        registeredClass->Instance != instance) {
        return false;
    }
    for (const auto& [h, w] : windows) {
        // Destroyed windows stay in the map, so without the first test the class could not be
        // unregistered once it had had a window.
        if (!w.destroyed && ourClass(h)) {
            return false;  // a window of the class is left
        }
    }
    // The class's background brush goes with it.
    gdiObjects.erase(registeredClass->Background.word());
    classUnregistered = true;
    return true;
}

// A client area of (0, 0, 100, 50) becomes (-3, -26, 103, 53), a window 106 wide and 79 high.
// screenRect applies the same offsets to place controls, so both must go on using the same two
// constants.
bool fakeDesktop::adjustWindowRectEx(rect& r, std::uint32_t style, std::uint32_t exStyle, std::uint32_t dpi) {
    record("adjustWindowRectEx", r.Left, r.Top, r.Right, r.Bottom, style, exStyle, dpi);
    r.Left -= frameEdge;
    r.Top -= frameEdge + captionHeight;
    r.Right += frameEdge;
    r.Bottom += frameEdge;
    return true;
}

bool fakeDesktop::fontFamilyInstalled(const std::u16string& face) {
    record("fontFamilyInstalled", face);
    return fontFamilies.contains(face);
}

bool fakeDesktop::workArea(rect& r) {
    record("workArea");
    // On failure `r` keeps what the caller put in it.
    if (!workAreaRect) {
        return false;
    }
    r = *workAreaRect;
    return true;
}

windowHandle fakeDesktop::createWindow(const windowSpec& shape) {
    // Controls are logged as "#id", the form nameOf gives them, so one search string finds a
    // control's creation and its later calls. The request is logged before any refusal.
    record("createWindow", (shape.Style & win::wsChild) == 0 ? shape.Title
                                                              : u"#" + utf8ToUtf16(std::to_string(shape.MenuOrId)));
    if (refuseWindow && refuseWindow(shape)) {
        return windowHandle{};
    }
    // For a top-level window Parent is the owner, and that too must still exist if one is given.
    if (!classExists(shape.ClassName) || (shape.Parent && !live(shape.Parent))) {
        return windowHandle{};
    }
    const windowHandle h = newHandle<windowHandle>();
    fakeWindow& w = windows[h];
    // Keeps the request as it was made, because `shape` changes below when a default place is
    // filled in, and later with moveWindow and dragTo.
    w.asCreated = shape;
    w.shape = shape;
    w.text = shape.Title;
    w.visible = (shape.Style & win::wsVisible) != 0;
    if (!isChild(w)) {
        // CW_USEDEFAULT in x lets Windows choose the place of an overlapped window, and y is then
        // ignored; a pop-up window goes to (0, 0).
        if (shape.X == win::cwUseDefault) {
            const bool popup = (shape.Style & win::wsPopup) != 0;
            w.shape.X = popup ? 0 : defaultPlace.X;
            w.shape.Y = popup ? 0 : defaultPlace.Y;
        }
        // Must follow the choice of a default place, since with CW_USEDEFAULT still in X the
        // rectangle would match no real spot. Controls get no DPI here, because dpiForWindow asks
        // their top-level window.
        w.dpi = dpiAt(screenRect(w));
    }
    return h;
}

std::uint32_t fakeDesktop::dpiAt(const rect& r) const {
    // Without monitors the system's DPI holds everywhere. The early return also keeps max_element
    // from an empty range, whose end must not be dereferenced.
    if (monitors.empty()) {
        return systemDpi;
    }
    // Overlap across and down; a negative one is the gap between the two.
    const auto overlapOf = [&r](const rect& area) {
        // Widened to 64 bits before subtracting, so coordinates far apart do not overflow.
        return std::pair{std::int64_t{std::min(r.Right, area.Right)} - std::max(r.Left, area.Left),
                         std::int64_t{std::min(r.Bottom, area.Bottom)} - std::max(r.Top, area.Top)};
    };
    const auto closeness = [&](const fakeMonitor& m) {
        const auto [across, down] = overlapOf(m.area);
        // Both overlaps must be positive: for a window off to the side and below, -10 times -20
        // would otherwise count as a shared area of 200.
        const std::int64_t shared = across > 0 && down > 0 ? across * down : 0;
        const std::int64_t gap = std::max<std::int64_t>(0, -across) + std::max<std::int64_t>(0, -down);
        // Pairs compare by shared area first and by the negated gap second. A window 100 by 50
        // with 60 of its width on one monitor and 40 on the next scores 3000 against 2000. When
        // nothing overlaps, all areas are 0 and the smallest gap wins.
        return std::pair{shared, -gap};
    };
    const auto nearest = std::max_element(monitors.begin(), monitors.end(),
                                          [&](const fakeMonitor& a, const fakeMonitor& b) { return closeness(a) < closeness(b); });
    // On a tie max_element gives the first, so the order in which a test lists its monitors
    // decides.
    return nearest->dpi;
}

// Climbs the parents by recursion, adding the frame's offset at each level. A control at (10, 20)
// in a top-level window at (100, 200) lies at (113, 246): 100 + 3 + 10 across and 200 + 26 + 20
// down.
rect fakeDesktop::screenRect(const fakeWindow& w) const {
    const rect own{w.shape.X, w.shape.Y, w.shape.X + w.shape.Width, w.shape.Y + w.shape.Height};
    const auto parent = windows.find(w.shape.Parent);
    if (!isChild(w) || parent == windows.end()) {
        return own;
    }
    // A control's place is in its parent's client area, inside the parent's frame.
    const rect outer = screenRect(parent->second);
    const std::int32_t left = outer.Left + frameEdge;
    const std::int32_t upper = outer.Top + frameEdge + captionHeight;
    return rect{left + own.Left, upper + own.Top, left + own.Right, upper + own.Bottom};
}

std::uint32_t fakeDesktop::dpiForWindow(windowHandle window) {
    record("dpiForWindow", logName(window));
    if (!live(window)) {
        return 0;
    }
    // A control is drawn at its top-level window's DPI.
    return windows.at(rootWindow(window)).dpi;
}

bool fakeDesktop::windowRect(windowHandle window, rect& r) {
    record("windowRect", logName(window));
    const fakeWindow* found = live(window);
    if (found == nullptr) {
        return false;
    }
    r = screenRect(*found);
    return true;
}

lresult fakeDesktop::sendMessage(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    record("sendMessage", logName(window), message, w, l);
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return 0;
    }
    // A window of the class answers at once, inside the caller's own call, as SendMessage does
    // within a thread. What follows plays the standard controls, whose state is kept in
    // fakeWindow.
    if (handler && ourClass(window)) {
        return handler->windowProc(window, message, w, l);
    }
    fakeWindow& target = *found;
    switch (message) {
    case win::wmSetFont:
        target.font = fontHandle{w};
        return 0;
    case win::bmGetCheck:
        return target.check;
    case win::bmSetCheck:
        target.check = static_cast<std::intptr_t>(w);
        return 0;
    case win::cbGetCurSel:
    case win::lbGetCurSel:
        return target.selection;
    case win::cbSetCurSel:
    case win::lbSetCurSel:
        // wparam is unsigned, so the -1 that clears a selection arrives as the largest value,
        // fails the range test and gives -1, the same as a row past the end.
        target.selection = w < target.rows.size() ? static_cast<std::intptr_t>(w) : -1;
        return target.selection;
    case win::cbGetCount:
    case win::lbGetCount:
        return static_cast<lresult>(target.rows.size());
    case win::lbResetContent:
        target.rows.clear();
        target.selection = -1;
        return 0;
    case win::lbDeleteString: {
        // The rows after it move up; the selection on the row itself is lost.
        if (w >= target.rows.size()) {
            return win::lbErr;
        }
        target.rows.erase(target.rows.begin() + static_cast<std::ptrdiff_t>(w));
        const auto row = static_cast<std::intptr_t>(w);
        // With row 3 selected, deleting row 1 makes the selection 2, deleting row 3 makes it -1
        // and deleting row 5 leaves it at 3.
        target.selection = target.selection == row ? -1 : target.selection > row ? target.selection - 1 : target.selection;
        return static_cast<lresult>(target.rows.size());
    }
    case win::cbResetContent:
        // CB_RESETCONTENT means nothing to a list box (its number is another message there).
        if (sameClassName(target.shape.ClassName, u"COMBOBOX")) {
            target.rows.clear();
            target.selection = -1;
        }
        return 0;
    default:
        return 0;
    }
}

lresult fakeDesktop::sendTextMessage(windowHandle window, std::uint32_t message, wparam w, const std::u16string& text) {
    record("sendTextMessage", logName(window), message, w, text);
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return 0;
    }
    // Unlike sendMessage this never asks the handler; it knows only control messages that carry a
    // string.
    fakeWindow& target = *found;
    switch (message) {
    case win::cbAddString:
    case win::lbAddString:
        target.rows.push_back(text);
        return static_cast<lresult>(target.rows.size() - 1);
    case win::lbInsertString: {
        // At the end for -1; rows from there on, and a selection among them, move down.
        const auto last = static_cast<wparam>(-1);
        // The -1 that means the end is the largest wparam, so it has to be recognized before the
        // range test would refuse it. A position equal to the row count is allowed and appends.
        if (w != last && w > target.rows.size()) {
            return win::lbErr;
        }
        const std::size_t at = w == last ? target.rows.size() : w;
        target.rows.insert(target.rows.begin() + static_cast<std::ptrdiff_t>(at), text);
        // With row 2 selected, inserting at 2 moves the selection to 3 and inserting at 3 leaves
        // it. No selection is -1, below every position, and stays so.
        if (target.selection >= static_cast<std::intptr_t>(at)) {
            ++target.selection;
        }
        return static_cast<lresult>(at);
    }
    case win::emSetCueBanner:
        target.cueBanner = text;
        return 1;
    default:
        return 0;
    }
}

bool fakeDesktop::setWindowText(windowHandle window, const std::u16string& text) {
    record("setWindowText", logName(window), text);
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return false;
    }
    found->text = text;
    return true;
}

std::u16string fakeDesktop::windowText(windowHandle window, int capacity) {
    record("windowText", logName(window), capacity);
    const fakeWindow* found = live(window);
    if (found == nullptr || capacity <= 0) {
        return {};
    }
    // A drop-down list's text is its selected row.
    const bool listText = isDropDownList(*found);
    // A named empty string makes each branch of the choice below an lvalue of the same type, so
    // the reference binds to the stored text without a copy.
    const std::u16string noRow;
    const std::u16string& text =
        !listText ? found->text
                  : found->selection >= 0 && static_cast<std::size_t>(found->selection) < found->rows.size()
                        ? found->rows[static_cast<std::size_t>(found->selection)]
                        : noRow;
    // GetWindowTextW copies at most capacity - 1 units and the NUL.
    std::u16string copied = text.substr(0, static_cast<std::size_t>(capacity - 1));
    // A NUL inside the text ends it, as it does for a reader of the C string; when there is none,
    // find gives npos and the whole copy stays. With a capacity of 5, "notepad" has already been
    // cut to "note".
    return copied.substr(0, copied.find(u'\0'));
}

bool fakeDesktop::moveWindow(windowHandle window, const rect& box, bool repaint) {
    record("moveWindow", logName(window), box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top, repaint ? 1 : 0);
    fakeWindow* found = live(window);
    // MoveWindow takes a width and a height; a negative one is no size.
    if (found == nullptr || box.Right < box.Left || box.Bottom < box.Top) {
        return false;
    }
    // Only the stored place and size change: the handler gets no message and the window keeps its
    // DPI. To cross to a monitor of another DPI a test uses dragTo.
    found->shape.X = box.Left;
    found->shape.Y = box.Top;
    found->shape.Width = box.Right - box.Left;
    found->shape.Height = box.Bottom - box.Top;
    return true;
}

// Plays the exchange Windows has with a window whose DPI changes: it asks for the wanted size,
// then announces the new DPI with a suggested rectangle. A handler must be registered. The
// rectangle is only offered; the window keeps its old size unless the handler moves it.
void fakeDesktop::moveToDpi(windowHandle h, std::uint32_t dpi) {
    fakeWindow& w = windows.at(h);
    const std::uint32_t before = w.dpi != 0 ? w.dpi : systemDpi;
    // Multiplies in 64 bits so that the product does not overflow, and cuts the fraction: 401
    // going from 96 to 144 DPI is 601.5 and becomes 601.
    const auto linear = [&](std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * dpi / before); };
    // Handed the window's size now; the answer is its size at the new DPI.
    extent size{w.shape.Width, w.shape.Height};
    // Both halves hold the DPI, for x and for y: 144 gives 0x00900090.
    const wparam dpis = (static_cast<wparam>(dpi) << 16) | dpi;
    // An answer of 0 means the handler has no size of its own, and linear scaling applies.
    // Otherwise the size it wrote through the pointer is used.
    if (handler->windowProc(h, win::wmGetDpiScaledSize, dpis, reinterpret_cast<lparam>(&size)) == 0) {
        size = extent{linear(w.shape.Width), linear(w.shape.Height)};
    }
    // Stored before WM_DPICHANGED goes out, so a handler that calls dpiForWindow while it lays
    // itself out gets the new value.
    w.dpi = dpi;
    const rect suggested{w.shape.X, w.shape.Y, w.shape.X + size.Width, w.shape.Y + size.Height};
    handler->windowProc(h, win::wmDpiChanged, dpis, reinterpret_cast<lparam>(&suggested));
}

void fakeDesktop::dragTo(windowHandle h, point to) {
    fakeWindow& w = windows.at(h);
    w.shape.X = to.X;
    w.shape.Y = to.Y;
    // Judged by the whole rectangle at the new place, still in the old size, so the move counts as
    // crossing once the larger share lies on the other monitor. The same DPI there sends no
    // message.
    if (const std::uint32_t there = dpiAt(screenRect(w)); there != w.dpi) {
        moveToDpi(h, there);
    }
}

std::optional<fontSpec> fakeDesktop::fontOf(windowHandle h) const {
    const fontHandle f = windows.at(h).font;
    const std::uintptr_t first = 0xF1;
    // A window that was given no font has the word 0. The first test must come before the
    // subtraction, which is unsigned and would wrap round.
    if (f.word() < first || f.word() - first >= fonts.size()) {
        return std::nullopt;
    }
    return fonts[f.word() - first];
}

bool fakeDesktop::showWindow(windowHandle window, int command) {
    record("showWindow", logName(window), command);
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return false;
    }
    // The answer is whether the window was visible before the call, not whether the call worked,
    // so it is read before anything changes.
    const bool wasVisible = found->visible;
    switch (command) {
    case win::swHide:
        found->visible = false;
        return wasVisible;
    // SW_SHOW keeps the current state: a hidden minimized window appears minimized.
    case win::swShow:
        break;
    case win::swShowNormal:
    case win::swShowNoActivate:
    case win::swRestore:
        // A minimized window goes back to maximized if that is what it was before; from any other
        // state these commands lead to normal.
        found->showState = found->showState == win::swShowMinimized && found->restoresMaximized ? win::swShowMaximized
                                                                                                : win::swShowNormal;
        break;
    case win::swShowMinimized:
    case win::swMinimize:
        // Noted before showState is overwritten on the next line, since a later restore has no
        // other way to know.
        found->restoresMaximized = found->showState == win::swShowMaximized;
        found->showState = win::swShowMinimized;
        break;
    case win::swShowMaximized:
        found->showState = win::swShowMaximized;
        break;
    default:
        // Fails the test, so that a command the tracker newly uses is added here and not silently
        // ignored.
        ADD_FAILURE() << "ShowWindow command " << command << " is not simulated";
        return false;
    }
    found->visible = true;
    return wasVisible;
}

int fakeDesktop::placementShowCommand(windowHandle window) {
    record("placementShowCommand", logName(window));
    const fakeWindow* found = live(window);
    return found == nullptr ? 0 : found->showState;
}

bool fakeDesktop::enableWindow(windowHandle window, bool enable) {
    record("enableWindow", logName(window), enable ? 1 : 0);
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return false;
    }
    // EnableWindow answers with the earlier state, so it is read before the change.
    const bool wasDisabled = !found->enabled;
    found->enabled = enable;
    // A disabled window takes no keys: the focus on it or on a window inside it goes to none.
    for (auto at = windows.find(focused); !enable && at != windows.end();
         at = isChild(at->second) ? windows.find(at->second.shape.Parent) : windows.end()) {
        // The climb from the focused window passes through children only and ends after the first
        // top-level window, so disabling an owner does not take the focus from a window it merely
        // owns.
        if (at->first == window) {
            focused = windowHandle{};
            break;
        }
    }
    return wasDisabled;
}

bool fakeDesktop::isWindowVisible(windowHandle window) {
    record("isWindowVisible", logName(window));
    const auto found = windows.find(window);
    if (found == windows.end() || found->second.destroyed || !found->second.visible) {
        return false;
    }
    // A child is shown only within its parent; an owned window does not depend on its owner.
    return !isChild(found->second) || isWindowVisible(found->second.shape.Parent);
}

bool fakeDesktop::setForegroundWindow(windowHandle window) {
    record("setForegroundWindow", logName(window));
    // While the foreground is locked (LockSetForegroundWindow) no call brings a window forward.
    if (foregroundLocked || !live(window)) {
        return false;
    }
    foreground = window;
    return true;
}

bool fakeDesktop::destroyWindow(windowHandle window) {
    record("destroyWindow", logName(window));
    fakeWindow* found = live(window);
    if (found == nullptr) {
        return false;
    }
    // The window and all its descendants go, with their timers; the focus leaves them.
    const windowHandle parent = found->shape.Parent;
    // One pass over the map is enough: with window 1, child 2 and grandchild 3, the child enters
    // the set before the grandchild is looked at. Parent also holds a top-level window's owner, so
    // owned windows go along.
    std::set<windowHandle> gone{window};
    for (auto& [h, w] : windows) {  // parents were made before their children
        if (gone.contains(h) || gone.contains(w.shape.Parent)) {
            gone.insert(h);
            w.destroyed = true;
            w.visible = false;
        }
    }
    std::erase_if(timers, [&](const timer& t) { return gone.contains(t.window); });
    if (gone.contains(focused)) {
        // For a window with neither parent nor owner this is 0, and nothing has the focus.
        focused = parent;
    }
    // DestroyWindow sends WM_DESTROY to the window's procedure before it returns.
    if (handler && ourClass(window)) {
        // By now the window is marked destroyed and its timers are gone, so most calls the handler
        // makes on this handle are refused, and a second destroyWindow returns false without
        // sending WM_DESTROY again.
        handler->windowProc(window, 2, 0, 0);
    }
    return true;
}

lresult fakeDesktop::defWindowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) {
    record("defWindowProc", logName(window), message, w, l);
    // None of the default work is done. The log shows which messages the handler passed on, and a
    // test sets the answer it gets back.
    return defaultResult;
}

std::uint32_t fakeDesktop::setTextColor(dcHandle dc, std::uint32_t colorref) {
    record("setTextColor", dc, colorref);
    return 0;  // a fresh device context's black
}

bool fakeDesktop::setWindowTheme(windowHandle window, const std::u16string& subAppName, const std::u16string& subIdList) {
    // Quoted, so that an empty name still shows in the log.
    record("setWindowTheme", logName(window), u"\"" + subAppName + u"\"", u"\"" + subIdList + u"\"");
    return windows.contains(window);
}

std::uint32_t fakeDesktop::setBkColor(dcHandle dc, std::uint32_t colorref) {
    record("setBkColor", dc, colorref);
    return 0xFFFFFF;  // a fresh device context's white
}

std::uintptr_t fakeDesktop::setTimer(windowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
    record("setTimer", logName(window), id, milliseconds);
    if (!live(window)) {
        return 0;  // SetTimer fails for a window that is not there
    }
    // A second timer of the same window and id replaces the first.
    for (timer& t : timers) {
        // Changed in place, so the timer keeps its turn in the round getMessage makes and no
        // duplicate ticks.
        if (t.window == window && t.id == id) {
            t.milliseconds = milliseconds;
            return id;
        }
    }
    timers.push_back(timer{window, id, milliseconds});
    return id;
}

void fakeDesktop::postQuitMessage(int code) {
    record("postQuitMessage", code);
    // Only noted, not queued: getMessage reports the quit once the posted messages have run out,
    // even those posted after this call.
    quitPosted = true;
    quitCode_ = code;
}

int fakeDesktop::getMessage(winMessage& msg) {
    record("getMessage");
    // Runs inside the first call only, before the queue is looked at, so messages the hook posts
    // are handed out by that same call.
    if (getMessageCalls_++ == 0 && whenLoopStarts) {
        whenLoopStarts();
    }
    // Timers take turns whatever their interval: with two of them the calls give the first, the
    // second, then the first again. While timersTick is set and a timer exists, only a posted quit
    // lets the loop reach its end.
    if (queue.empty() && !quitPosted && timersTick && !timers.empty()) {
        // WM_TIMER comes only when nothing was posted.
        const timer& due = timers[nextTick_++ % timers.size()];
        msg = queued(due.window, win::wmTimer, due.id, 0);
        return 1;
    }
    if (queue.empty()) {
        // The loop must end on the first 0 or -1; asking again would spin for ever.
        if (endsGiven_++ > 0) {
            ADD_FAILURE() << "GetMessageW called again after it gave " << (quitPosted ? 0 : endOfQueue);
            return 0;
        }
        if (quitPosted) {
            // WM_QUIT comes once the posted messages are handed out, with the code it was given.
            msg = queued(windowHandle{}, win::wmQuit, static_cast<wparam>(quitCode_), 0);
            return 0;
        }
        // Here a real loop would wait for ever. The fake gives the answer the test has chosen, so
        // that the loop can return.
        return endOfQueue;
    }
    msg = queue.front();
    queue.pop_front();
    return 1;
}

bool fakeDesktop::isDialogMessage(windowHandle dialog, winMessage& msg) {
    record("isDialogMessage", logName(dialog), msg.Message);
    // Only messages for the dialog itself or one of its descendants are the dialog's.
    if (!msg.Window || !live(dialog) || rootWindow(msg.Window) != dialog) {
        return false;
    }
    // Tab, Return and Escape are the only keys acted out below. Any other key press is passed on
    // to the window it was meant for.
    const bool navigationKey = msg.Message == win::wmKeyDown &&
                               (msg.WParam == win::vkTab || msg.WParam == win::vkReturn || msg.WParam == win::vkEscape);
    if (!dialogMessages.contains(msg.Message) || (msg.Message == win::wmKeyDown && !navigationKey)) {
        // Every other message of its windows it translates and dispatches itself (logged as the
        // loop's own translateAndDispatch would be).
        translateAndDispatch(msg);
        return true;
    }
    if (msg.Message == win::wmKeyDown && msg.WParam == win::vkTab) {
        // When no control can take the focus, it stays where it is.
        if (const windowHandle next = nextTabStop(dialog, focused)) {
            focused = next;
        }
    }
    // Escape: IDCANCEL to the dialog, whether or not it has a Cancel button.
    if (msg.Message == win::wmKeyDown && msg.WParam == win::vkEscape && handler && ourClass(dialog)) {
        handler->windowProc(dialog, win::wmCommand, static_cast<wparam>(win::idCancel), 0);
    }
    if (msg.Message == win::wmSysChar) {
        pressMnemonic(dialog, static_cast<char16_t>(msg.WParam));
    }
    if (msg.Message == win::wmKeyDown && msg.WParam == win::vkReturn && handler && ourClass(dialog)) {
        // DM_GETDEFID answers with DC_HASDEFID (0x534B) in the high word and the button's id in
        // the low one: 0x534B0005 presses button 5. Any other high word means no default button is
        // named, and Return counts as IDOK.
        const auto answer = static_cast<std::uintptr_t>(handler->windowProc(dialog, win::dmGetDefId, 0, 0));
        const bool named = (answer >> 16) == win::dcHasDefId;
        const int pressed = named ? static_cast<int>(answer & 0xFFFF) : win::idOk;
        // A disabled button is not pressed.
        windowHandle button;
        for (const auto& [h, w] : windows) {
            if (!w.destroyed && w.shape.Parent == dialog && w.shape.MenuOrId == static_cast<std::uintptr_t>(pressed)) {
                button = h;
            }
        }
        // A dialog without such a button still gets the command, with lparam 0. Only a button that
        // exists and is disabled holds it back.
        if (!button || windows.at(button).enabled) {
            handler->windowProc(dialog, win::wmCommand, static_cast<wparam>(pressed), static_cast<lparam>(button.word()));
        }
    }
    return true;
}

// Gives 0 for a window unknown or destroyed, so isDialogMessage takes no message for a dead
// window.
windowHandle fakeDesktop::rootWindow(windowHandle window) {
    auto found = windows.find(window);
    if (found == windows.end() || found->second.destroyed) {
        return windowHandle{};
    }
    // GA_ROOT climbs parents, never owners: a top-level window is its own root.
    while (isChild(found->second) && found->second.shape.Parent) {
        const windowHandle parent = found->second.shape.Parent;
        found = windows.find(parent);
        if (found == windows.end()) {
            // A parent that is not in the map cannot be climbed further and counts as the root.
            return parent;
        }
    }
    return found->first;
}

windowHandle fakeDesktop::focusWindow() {
    return focused;
}

void fakeDesktop::setFocus(windowHandle window) {
    record("setFocus", logName(window));
    // A call for a window that is gone leaves the focus where it was.
    if (live(window) != nullptr) {
        focused = window;
    }
}

void fakeDesktop::translateAndDispatch(winMessage& msg) {
    record("translateAndDispatch", logName(msg.Window), msg.Message);
    // Runs before the window is looked at, so a hook that destroys it keeps the message from the
    // handler.
    if (beforeDispatch) {
        beforeDispatch(msg);
    }
    // Child controls keep their standard procedures; only the class's windows reach the handler,
    // and a destroyed window gets nothing.
    if (handler && ourClass(msg.Window) && !windows.at(msg.Window).destroyed) {
        handler->windowProc(msg.Window, msg.Message, msg.WParam, msg.LParam);
    }
}

sessionNotifications fakeDesktop::registerSessionNotification(windowHandle window) {
    record("registerSessionNotification", logName(window));
    return sessionAnswer;
}

// Given back before the window is destroyed, as Windows asks: a destroyed window's handle is no
// longer valid, and the registration stays behind.
bool fakeDesktop::unregisterSessionNotification(windowHandle window) {
    const bool alive = live(window) != nullptr;
    if (alive) {
        record("unregisterSessionNotification", logName(window));
    } else {
        // The added word lets a test tell from the log alone that the call came too late.
        record("unregisterSessionNotification", logName(window), "destroyed");
    }
    return alive;
}

powerNotifyHandle fakeDesktop::registerSuspendResumeNotification(windowHandle window) {
    record("registerSuspendResumeNotification", logName(window));
    // An answer of 0 plays a failed registration and adds no recipient. Otherwise the window is
    // filed under its handle, for powerNotice to find and for unregistering to remove.
    if (suspendResumeAnswer) {
        suspendResumeRecipients_[suspendResumeAnswer] = window;
    }
    return suspendResumeAnswer;
}

bool fakeDesktop::unregisterSuspendResumeNotification(powerNotifyHandle registration) {
    record("unregisterSuspendResumeNotification", registration.word());
    // True only while the registration is held, so giving it back twice shows as false the second
    // time.
    return suspendResumeRecipients_.erase(registration) == 1;
}

std::vector<windowHandle> fakeDesktop::topLevelWindows() const {
    std::vector<windowHandle> found;
    for (const auto& [window, state] : windows) {
        // Owned windows are top-level windows too: only children (WS_CHILD) are left out.
        if (!state.destroyed && ourClass(window) && !isChild(state)) {
            found.push_back(window);
        }
    }
    return found;
}

void fakeDesktop::powerNotice(wparam event) {
    // The recipients are copied before any is told, because a handler may unregister or destroy
    // windows in its answer and so change the map being walked. With modernStandby only registered
    // windows are told; otherwise all top-level windows of the class are.
    std::vector<windowHandle> recipients;
    if (modernStandby) {
        for (const auto& [registration, window] : suspendResumeRecipients_) {
            recipients.push_back(window);
        }
    } else {
        recipients = topLevelWindows();
    }
    for (const windowHandle window : recipients) {
        sendMessage(window, win::wmPowerBroadcast, event, 0);
    }
}

void fakeDesktop::sessionEnd(bool ends) {
    bool agreed = true;
    for (const windowHandle window : topLevelWindows()) {
        // The call stands to the left of &&, so each window is asked even after another has
        // refused.
        agreed = sendMessage(window, win::wmQueryEndSession, 0, 0) != 0 && agreed;
    }
    // Listed anew, since a window may have been destroyed while answering. The windows are told 1
    // only if the session ends and all of them agreed; a refusal gives them 0.
    for (const windowHandle window : topLevelWindows()) {
        sendMessage(window, win::wmEndSession, ends && agreed ? 1 : 0, 0);
    }
}

int fakeDesktop::messageBox(windowHandle owner, const std::u16string& text, const std::u16string& caption,
                            std::uint32_t flags) {
    const messageBoxCall call{owner, utf8(text), utf8(caption), flags};
    record("messageBox", logName(owner), flags, call.text);
    boxes.push_back(call);
    // Counts nested boxes: one opened from the hook raises it to 2, and mostOpenBoxes keeps that
    // peak for tests that allow a single box at a time.
    ++openBoxes;
    mostOpenBoxes = std::max(mostOpenBoxes, openBoxes);
    if (whileBoxOpen) {
        // A box opened from inside the hook gets no hook of its own.
        auto hook = std::exchange(whileBoxOpen, nullptr);
        hook(call);
        // The hook goes back for the next box unless it has set a successor for itself, which must
        // not be overwritten.
        if (!whileBoxOpen) {
            whileBoxOpen = std::move(hook);
        }
    }
    --openBoxes;
    // With no answers lined up a box is closed with OK; otherwise they are used up in order, one
    // for each box. The answer is taken after the hook, so boxes opened from inside it take theirs
    // first.
    if (boxAnswers.empty()) {
        return win::idOk;
    }
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

std::intptr_t fakeDesktop::shellExecuteOpen(const std::u16string& target) {
    record("shellExecuteOpen", target);
    // Runs inside the call, so a test can act while the caller still waits for the shell's result.
    if (whileShellOpens) {
        whileShellOpens();
    }
    return shellResult;
}

bool fakeDesktop::notifyIcon(std::uint32_t command, const trayIcon& icon) {
    record("notifyIcon", command, logName(icon.Window), icon.ID);
    tray.push_back(trayCall{command, icon});
    // Command 0 is NIM_ADD, the only one a test can make fail; changing and deleting an icon
    // succeed.
    return command != 0 || trayAddSucceeds;
}

menuHandle fakeDesktop::createPopupMenu() {
    record("createPopupMenu");
    if (!popupMenuCreates) {
        return menuHandle{};
    }
    popupMenu m;
    m.menu = newHandle<menuHandle>();
    menus.push_back(m);
    return m.menu;
}

bool fakeDesktop::appendMenu(menuHandle menu, std::uint32_t flags, std::uintptr_t id, const std::u16string& text) {
    record("appendMenu", flags, id, text);
    popupMenu* m = menuOf(menu);
    if (m == nullptr || m->destroyed) {
        return false;
    }
    m->entries.emplace_back(id, utf8(text));
    // The flags of all entries are merged: a test sees here that a flag was used, and in the log
    // on which entry.
    m->entryFlags |= flags;
    return true;
}

point fakeDesktop::cursorPos() {
    record("cursorPos");
    return cursor;
}

int fakeDesktop::trackPopupMenu(menuHandle menu, std::uint32_t flags, std::int32_t x, std::int32_t y, windowHandle owner) {
    record("trackPopupMenu", flags, x, y, logName(owner));
    if (whileMenuOpen) {
        // A copy, so that what the hook sees does not change if it makes or destroys menus. The
        // menu must be one that createPopupMenu gave.
        const popupMenu shown = *menuOf(menu);
        auto hook = std::exchange(whileMenuOpen, nullptr);
        hook(shown);
        if (!whileMenuOpen) {
            whileMenuOpen = std::move(hook);
        }
    }
    // Read after the hook has run, so the hook itself can make the choice.
    return menuChoice;
}

bool fakeDesktop::destroyMenu(menuHandle menu) {
    record("destroyMenu");
    popupMenu* m = menuOf(menu);
    if (m == nullptr || m->destroyed) {
        return false;
    }
    m->destroyed = true;
    return true;
}

bool fakeDesktop::lastInputTick(std::uint32_t& t) {
    record("lastInputTick");
    // Written even when the call then reports failure, so only the answer says whether the tick
    // may be used.
    t = lastInput;
    return lastInputReadable;
}

std::uint64_t fakeDesktop::tickCount64() {
    record("tickCount64");
    return tick;
}

windowHandle fakeDesktop::foregroundWindow() {
    record("foregroundWindow");
    return foreground;
}

std::uint32_t fakeDesktop::windowProcessId(windowHandle window) {
    // A process set by the test comes first, so any handle can be made to belong to another
    // program. Failing that, living windows made here are this process's, and the rest give 0.
    const auto found = windowPids.find(window);
    if (found != windowPids.end()) {
        return found->second;
    }
    return live(window) ? processId : 0;  // the windows made here are this process's
}

processImage fakeDesktop::processImagePath(std::uint32_t pid) {
    const auto found = images.find(pid);
    // An unknown process gives a default-made processImage and not an error.
    return found == images.end() ? processImage{} : found->second;
}

std::vector<windowHandle> fakeDesktop::childWindows(windowHandle parent) {
    record("childWindows", logName(parent));
    std::vector<windowHandle> children;
    // Depth first, each window before its own children, as EnumChildWindows lists them.
    const std::function<void(windowHandle)> under = [&](windowHandle w) {
        // Windows of other programs have no entry in the window map, so a test lists their
        // children here. A handle may have children in both places, and these come first.
        if (const auto found = foreignChildren.find(w); found != foreignChildren.end()) {
            for (const windowHandle child : found->second) {
                children.push_back(child);
                under(child);
            }
        }
        for (const auto& [handle, state] : windows) {
            if (!state.destroyed && state.shape.Parent == w) {
                children.push_back(handle);
                under(handle);
            }
        }
    };
    under(parent);
    return children;
}

}  // namespace lumbrel::testing
