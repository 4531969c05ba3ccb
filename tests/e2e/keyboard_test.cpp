// Keyboard navigation on the real controls: Tab moves and Enter presses within the window that
// has the focus, while the mini timer stays on screen beside the main window.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/keyboard.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

TEST(Keyboard, TabAndEnterWorkInTheMainWindowWhileTheMiniTimerShows) {
    tracker app(L"keyboard");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(IsWindowVisible(app.mini()));

    // A click on the Tasks view button gives it the focus.
    mouseClick(app.control(ids::tasksView));
    ASSERT_TRUE(waitForFocus(app.main(), app.control(ids::tasksView)));

    // Tab goes to the next control in creation order, Hours.
    ASSERT_TRUE(pressKey(app.main(), VK_TAB));
    EXPECT_TRUE(waitForFocus(app.main(), app.control(ids::hoursView))) << "the focus stayed on Tasks";

    // Enter presses the focused button: the Hours report replaces the task list.
    ASSERT_TRUE(pressKey(app.main(), VK_RETURN));
    EXPECT_EQ(app.waitForText(ids::hoursView, "\u2022 Hours"), "\u2022 Hours");
    EXPECT_TRUE(waitForVisible(app.control(ids::reportText), true));

    // In the mini timer the keys stay there. The click on Start began a session, so Stop is
    // enabled and next.
    mouseClick(app.control(ids::miniStart));
    ASSERT_TRUE(waitForFocus(app.mini(), app.control(ids::miniStart)));
    ASSERT_TRUE(waitForEnabled(app.control(ids::miniStop), true));
    ASSERT_TRUE(pressKey(app.mini(), VK_TAB));
    EXPECT_TRUE(waitForFocus(app.mini(), app.control(ids::miniStop)));
}

}  // namespace
}  // namespace lumbrel::e2e
