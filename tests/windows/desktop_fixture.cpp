/*
 * Gives a test a window class of its own and a main window of that class, and takes both away
 * afterwards. SetUp registers the class under a fresh name with the recorder as its handler, then
 * creates the main window through topLevel, which keeps the handle so that TearDown can destroy
 * it. Child windows hang under that main window, so child needs a SetUp that got that far.
 */
#include "tests/windows/desktop_fixture.h"

#include <string>

#include "shell/win32_values.h"

namespace lumbrel::testing {

namespace {

std::u16string uniqueClassName() {
    static int next = 0;
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one: the second call in process 412 gives Lumbrel.Test.412.2.
    const std::string name = "Lumbrel.Test." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++next);
    return std::u16string(name.begin(), name.end());
}

}  // namespace

void realDesktop::SetUp() {
    className = uniqueClassName();
    windowClass wc;
    wc.Style = win::csVRedraw | win::csHRedraw;
    wc.Handler = &handler;
    wc.Instance = os.moduleHandle();
    wc.Cursor = os.loadCursor(instanceHandle{}, win::idcArrow);
    wc.Name = className;
    ASSERT_TRUE(os.registerClass(wc));
    main = topLevel(win::mainWindowStyle, 400, 300);
    if (!main) {
        GTEST_SKIP() << "no window could be created: these tests need a display (run them under "
                        "xvfb-run -a, or with DISPLAY set to a running X server)";
    }
}

void realDesktop::TearDown() {
    // Newest first, and before the class goes: Windows refuses to unregister a class that still
    // has windows.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        os.destroyWindow(*it);
    }
    UnregisterClassW(apiText(className), nativeOf<HINSTANCE>(os.moduleHandle()));
}

windowHandle realDesktop::topLevel(std::uint32_t style, int width, int height, std::uint32_t exStyle) {
    windowSpec shape;
    shape.ExStyle = exStyle;
    shape.ClassName = className;
    shape.Title = u"Lumbrel test";
    shape.Style = style;
    shape.X = 10;
    shape.Y = 10;
    shape.Width = width;
    shape.Height = height;
    shape.Instance = os.moduleHandle();
    const windowHandle made = os.createWindow(shape);
    // A failed creation is handed back as the empty handle, unrecorded; SetUp turns it into a
    // skip.
    if (made) {
        windows_.push_back(made);
    }
    return made;
}

windowHandle realDesktop::child(const std::u16string& childClass, const std::u16string& text, std::uint32_t style, int id) {
    windowSpec shape;
    shape.ClassName = childClass;
    shape.Title = text;
    shape.Style = style | WS_CHILD;
    shape.X = 10;
    shape.Y = 10;
    shape.Width = 200;
    shape.Height = 120;
    shape.Parent = main;
    shape.MenuOrId = static_cast<std::uintptr_t>(id);
    shape.Instance = os.moduleHandle();
    return os.createWindow(shape);  // destroyed with `main`
}

void realDesktop::pumpUntil(windowHandle window, std::uint32_t message) {
    winMessage msg;
    // Asks the recorder before fetching, so a message handled earlier ends the wait at once.
    while (!handler.saw(window, message) && os.getMessage(msg) > 0) {
        os.translateAndDispatch(msg);
    }
}

}  // namespace lumbrel::testing
