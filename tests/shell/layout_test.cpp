/*
 * Builds the main window on a fake desktop and compares the recorded calls and window shapes with
 * expected values. The first tests cover set-up, the entry kept for each control and the rule for
 * changing its text; the later ones send size messages through the window procedure or call the
 * layout function directly. Places are written in units for a 690 by 478 client area at 96 DPI,
 * and a test for another DPI sets it before set-up. Both views' controls exist at once and share a
 * place, so set-up has to create the two groups together and the overlap check has to separate
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <iterator>
#include <map>

#include "shell/main_layout.h"
#include "tests/shell/placement.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// The main window's controls in creation order, which is also the order of keyboard navigation.
const placed mainLayout[] = {
    {ids::title, u"STATIC", u"Orvane Lumbrel by Mirt", 20, 16, 460, 29, win::ssLeft},
    {ids::status, u"STATIC", u"", 22, 54, 640, 24, win::ssLeft},
    {ids::startGeneral, u"BUTTON", u"Start General", 20, 84, 126, 32, win::wsTabStop},
    {ids::pause, u"BUTTON", u"Pause", 154, 84, 88, 32, win::wsTabStop},
    {ids::stop, u"BUTTON", u"Stop", 250, 84, 80, 32, win::wsTabStop},
    {ids::correct, u"BUTTON", u"Correct\u2026", 338, 84, 121, 32, win::wsTabStop},
    {ids::collapse, u"BUTTON", u"Collapse", 467, 84, 95, 32, win::wsTabStop},
    {ids::quit, u"BUTTON", u"Quit", 570, 84, 98, 32, win::wsTabStop},
    {ids::tasksView, u"BUTTON", u"Tasks", 20, 132, 116, 31, win::wsTabStop},
    {ids::hoursView, u"BUTTON", u"Hours", 144, 132, 116, 31, win::wsTabStop},
    {ids::appUsageView, u"BUTTON", u"App Usage", 268, 132, 116, 31, win::wsTabStop},
    {ids::activityView, u"BUTTON", u"Activity", 392, 132, 116, 31, win::wsTabStop},
    {ids::taskList, u"LISTBOX", u"", 20, 174, 648, 214,
     win::wsBorder | win::wsVScroll | win::wsTabStop | win::lbsNoIntegralHeight | win::lbsNotify},
    {ids::taskName, u"EDIT", u"", 20, 397, 246, 30, win::wsBorder | win::wsTabStop | win::esAutoHScroll},
    {ids::weekly, u"BUTTON", u"Weekly", 275, 397, 75, 30, win::wsTabStop | win::bsAutoCheckBox},
    {ids::addTask, u"BUTTON", u"Add Task", 356, 397, 88, 30, win::wsTabStop},
    {ids::deleteTask, u"BUTTON", u"Delete", 450, 397, 89, 30, win::wsTabStop},
    {ids::startTask, u"BUTTON", u"Start Task", 545, 397, 123, 30, win::wsTabStop},
    {ids::periodList, u"COMBOBOX", u"", 20, 174, 115, 140, win::wsVScroll | win::wsTabStop | win::cbsDropDownList},
    {ids::previous, u"BUTTON", u"Previous", 143, 174, 82, 28, win::wsTabStop},
    {ids::next, u"BUTTON", u"Next", 232, 174, 63, 28, win::wsTabStop},
    {ids::refresh, u"BUTTON", u"Refresh", 302, 174, 80, 28, win::wsTabStop},
    {ids::openPage, u"BUTTON", u"Open as page", 424, 174, 118, 28, win::wsTabStop},
    {ids::exportCsv, u"BUTTON", u"Export CSV", 550, 174, 118, 28, win::wsTabStop},
    {ids::reportText, u"EDIT", u"", 20, 211, 648, 216,
     win::wsBorder | win::wsVScroll | win::wsTabStop | win::esMultiLine | win::esAutoVScroll | win::esReadOnly},
    {ids::makerPage, u"BUTTON", u"Need better marketing? Ask Mirt", 20, 438, 229, 31, win::wsTabStop},
    {ids::footer, u"STATIC", u"", 260, 443, 408, 25, win::ssLeft},
};

class layout : public shellTest {};

TEST_F(layout, setupCreatesEveryControlInOrderAtItsPlace) {
    setUpWindow(false);
    std::vector<windowHandle> children;
    // Each row is checked for place and font, and its handle is kept in table order for the check
    // of creation order below.
    for (const placed& p : mainLayout) {
        expectPlaced(os, w.windows(), p, w.windows().hwnd());
        children.push_back(ctl(p.id));
        // Two controls have a font of their own, the title and the report box; the rest share the
        // general one.
        const fontHandle expected = p.id == ids::title        ? w.windows().titleFont()
                                    : p.id == ids::reportText ? w.windows().reportFont()
                                                              : w.windows().font();
        EXPECT_EQ(os.at(ctl(p.id)).font, expected) << p.id;
    }
    // This works because the fake desktop gives later windows higher handles, so ascending handles
    // mean creation in table order. Moving a row in the table without moving its creation fails
    // here, and would also change the order of keyboard navigation.
    EXPECT_TRUE(std::is_sorted(children.begin(), children.end())) << "created in the order of the table";
    // The loop can't notice a control that the table lacks; the equal count does.
    EXPECT_EQ(w.windows().controls().size(), std::size(mainLayout));
    EXPECT_EQ(w.windows().taskControls(),
              (std::vector<int>{ids::taskList, ids::taskName, ids::weekly, ids::addTask, ids::deleteTask,
                                ids::startTask}));
    EXPECT_EQ(w.windows().reportControls(),
              (std::vector<int>{ids::periodList, ids::previous, ids::next, ids::refresh, ids::openPage,
                                ids::exportCsv, ids::reportText}));
}

TEST_F(layout, theWeeklyCheckBoxAloneIsDrawnWithoutVisualStyles) {
    // Themed, a check box ignores the text colour of WM_CTLCOLORSTATIC and its label would be dark
    // on the dark background.
    buildWindow(w, os, true);
    // The whole list is compared, so a theme call on a second control fails as well as a missing
    // one.
    EXPECT_EQ(os.calls("setWindowTheme"), std::vector<std::string>{"setWindowTheme #5 \"\" \"\""});
}

TEST_F(layout, positionsAndSizesScaleWithTheDpi) {
    // The DPI has to be in place before the window is built. At 120 DPI the factor is 1.25: 29
    // gives 36.25 and so 36, 648 gives 810, and 211 gives 263.75 and so 264.
    os.systemDpi = 120;
    setUpWindow(false);
    EXPECT_EQ(os.at(ctl(ids::title)).shape.Height, 36);
    EXPECT_EQ(os.at(ctl(ids::taskList)).shape.Width, 810);
    EXPECT_EQ(os.at(ctl(ids::reportText)).shape.Y, 264);
}

TEST_F(layout, periodListNameHintAndTitleFont) {
    setUpWindow(false);
    EXPECT_EQ(os.rowsOf(ctl(ids::periodList)), (std::vector<std::string>{"Day", "Week", "Month"}));
    EXPECT_EQ(os.at(ctl(ids::periodList)).selection, 0) << "Day, matching the initial period kind";
    EXPECT_EQ(os.at(ctl(ids::taskName)).cueBanner, u"Name for a recurring task");
}

TEST_F(layout, elementCreatesSetsTheFontAndShows) {
    setUpWindow(false);
    w.windows().element(w.windows().hwnd(), 900, "BUTTON", "Extra", 1, 2, 3, 4, win::wsTabStop);
    const windowHandle h = ctl(900);
    // The log is compared whole, so set-up must leave it empty and element() may make no further
    // call. The font is sent before the window is shown, so the control first appears in the right
    // font. The final 1 of the font message asks for a redraw.
    EXPECT_EQ(os.log, (std::vector<std::string>{
                          "createWindow #900",
                          "sendMessage #900 " + std::to_string(win::wmSetFont) + " " + std::to_string(w.windows().font().word()) + " 1",
                          "showWindow #900 " + std::to_string(win::swShow)}));
    EXPECT_EQ(w.windows().controls().at(900).HWND, h);
    EXPECT_EQ(w.windows().controls().at(900).Last, "Extra");
}

TEST_F(layout, aControlThatCouldNotBeCreatedIsEnteredWithAZeroHandle) {
    setUpWindow(false);
    // A child window carries its id in the menu parameter of the create call, so this refuses
    // control 901 and lets others through.
    os.refuseWindow = [](const windowSpec& s) { return s.MenuOrId == 901; };
    w.windows().element(w.windows().hwnd(), 901, "STATIC", "", 0, 0, 1, 1, 0);
    ASSERT_EQ(w.windows().controls().count(901), 1u);
    EXPECT_EQ(w.windows().controls().at(901).HWND, windowHandle{});
    // The entry must exist even without a window: the text is remembered there, and a later call
    // with the same text counts as unchanged.
    w.windows().text(901, "ignored by the desktop");
    EXPECT_EQ(w.windows().controls().at(901).Last, "ignored by the desktop") << "remembered whatever SetWindowTextW gave";
}

TEST_F(layout, aLaterElementWithTheSameIdReplacesTheEntry) {
    setUpWindow(false);
    // Taken before the second element() call, because afterwards the entry holds the new handle.
    const windowHandle first = ctl(ids::status);
    w.windows().element(w.windows().hwnd(), ids::status, "STATIC", "again", 0, 0, 1, 1, 0);
    EXPECT_NE(w.windows().controls().at(ids::status).HWND, first);
    EXPECT_EQ(w.windows().controls().at(ids::status).Last, "again");
}

// The steps build on each other. "Ready" is sent once and then skipped because the entry remembers
// it; "Stop" is skipped at once because creation already stored it; "Ready " with a trailing space
// is sent, so the comparison is exact. An id without an entry makes no desktop call.
TEST_F(layout, textChangesAControlOnlyWhenItsTextDiffers) {
    setUpWindow(false);
    const struct {
        const char* label;
        int id;
        std::string text;
        std::vector<std::string> calls;
    } steps[] = {
        {"a new text", ids::status, "Ready", {"setWindowText #2 Ready"}},
        {"the same text again", ids::status, "Ready", {}},
        {"the control's initial text", ids::stop, "Stop", {}},
        {"a text differing only in length", ids::status, "Ready ", {"setWindowText #2 Ready "}},
        {"a control that does not exist (yet)", ids::miniSession, "00:00:00", {}},
    };
    for (const auto& s : steps) {
        // Cleared per step, so each expected list holds that step's calls alone.
        os.log.clear();
        w.windows().text(s.id, s.text);
        EXPECT_EQ(os.log, s.calls) << s.label;
    }
}

TEST_F(layout, textComparesWithTheRememberedTextNotTheShownOne) {
    setUpWindow(false);
    // Typing changes the text in the fake control but not the remembered one, which is still the
    // empty text from creation. Setting "" therefore counts as no change and the user's words
    // stay. Code that relies on text() to empty this box has to take that into account.
    os.type(ctl(ids::taskName), u"typed by the user");
    w.windows().text(ids::taskName, "");
    EXPECT_TRUE(os.calls("setWindowText").empty());
    EXPECT_EQ(shown(ids::taskName), "typed by the user");
}

// The main window resized: the task list and the report box take the extra room; every other
// control keeps its distance to the edge it is nearer to (the view buttons stay one row at the
// left).
class resizing : public shellTest {
protected:
    // Sends WM_SIZE as Windows does, with the client width in the low 16 bits and the height in
    // the high 16. For 990 by 678 the word is 0x02A603DE. Both values must lie between 0 and
    // 65535, or one would spill into the other. The default kind 0 is an ordinary resize.
    void size(int width, int height, wparam kind = 0) {
        const auto packed = static_cast<lparam>((static_cast<std::uint32_t>(height) << 16) | static_cast<std::uint32_t>(width));
        w.windowProc(mainWindow(), win::wmSize, kind, packed);
    }
    // Turns position and size into edges: the task list at 20, 174 with size 648 by 214 gives
    // right 668 and bottom 388.
    rect boxOf(int id) {
        const windowSpec& s = os.at(ctl(id)).shape;
        return rect{s.X, s.Y, s.X + s.Width, s.Y + s.Height};
    }
};

// The comparisons are strict, so boxes that merely touch don't overlap: one ending at 100 and
// another starting at 100 are apart.
bool overlap(const rect& a, const rect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TEST_F(resizing, eachControlKeepsItsEdgeAndTheListAndReportGrow) {
    // 96 DPI, the client area 300 pixels wider and 200 higher than at start-up (690 by 478).
    setUpWindow(false);
    // The extra 300 and 200 show up in the table below. The task list grows from 648 by 214 to 948
    // by 414, Add Task moves from 356, 397 to 656, 597, and Weekly moves down but stays at 275.
    // The footer keeps its left edge at 260 and widens from 408 to 708.
    size(990, 678);
    const struct {
        int id;
        int x, y, width, height;
    } expected[] = {
        {ids::title, 20, 16, 460, 29},           {ids::status, 22, 54, 640, 24},
        {ids::startGeneral, 20, 84, 126, 32},    {ids::collapse, 767, 84, 95, 32},
        {ids::quit, 870, 84, 98, 32},            {ids::activityView, 392, 132, 116, 31},
        {ids::taskList, 20, 174, 948, 414},      {ids::taskName, 20, 597, 246, 30},
        {ids::weekly, 275, 597, 75, 30},         {ids::addTask, 656, 597, 88, 30},
        {ids::startTask, 845, 597, 123, 30},     {ids::periodList, 20, 174, 115, 140},
        {ids::refresh, 302, 174, 80, 28},        {ids::exportCsv, 850, 174, 118, 28},
        {ids::openPage, 724, 174, 118, 28},
        {ids::reportText, 20, 211, 948, 416},    {ids::makerPage, 20, 638, 229, 31},
        {ids::footer, 260, 643, 708, 25},
    };
    for (const auto& e : expected) {
        const windowSpec& s = os.at(ctl(e.id)).shape;
        EXPECT_EQ((std::vector<int>{s.X, s.Y, s.Width, s.Height}), (std::vector<int>{e.x, e.y, e.width, e.height})) << e.id;
    }
}

TEST_F(resizing, backAtTheStartUpSizeEveryControlIsWhereItWasCreated) {
    for (const int dpi : {96, 120, 144}) {
        // Each DPI gets its own desktop and tracker, since the DPI is taken up when the window is
        // built. The desktop is declared first and so outlives the tracker that uses it.
        fakeDesktop desk;
        desk.systemDpi = static_cast<std::uint32_t>(dpi);
        tracker t(desk, clock, files);
        buildWindow(t, desk, false);
        // The shapes are copied before any resize, as the fake desktop's own records change when
        // controls move.
        std::map<int, windowSpec> created;
        for (const unitBox& b : mainBoxes()) {
            created[b.id] = desk.at(desk.control(b.id)).shape;
        }
        // Packs the size like size() does, but sends it to this loop's tracker instead of the
        // fixture's.
        const auto sizeTo = [&](int width, int height) {
            t.windowProc(t.windows().hwnd(), win::wmSize, 0,
                         static_cast<lparam>((static_cast<std::uint32_t>(height) << 16) | static_cast<std::uint32_t>(width)));
        };
        // Growing first makes the second message move the controls back. The sizes go through px()
        // because the start-up area is itself rounded: 863 by 598 at 120 DPI. A layout that added
        // up rounded differences would end a pixel off.
        sizeTo(t.windows().px(690) + 517, t.windows().px(478) + 333);
        sizeTo(t.windows().px(690), t.windows().px(478));
        for (const auto& [id, shape] : created) {
            const windowSpec& now = desk.at(desk.control(id)).shape;
            EXPECT_EQ((std::vector<int>{now.X, now.Y, now.Width, now.Height}),
                      (std::vector<int>{shape.X, shape.Y, shape.Width, shape.Height}))
                << id << " at " << dpi << " DPI";
        }
    }
}

TEST_F(resizing, noTwoControlsOfAViewOverlapAndAllStayInside) {
    // The two groups share a place by design; within one view nothing may overlap, at any size.
    setUpWindow(false);
    const struct {
        const char* label;
        int dpi, width, height;
    } cases[] = {
        {"start-up size", 96, 690, 478},
        {"wider only", 96, 1400, 478},
        {"higher only", 96, 690, 1000},
        {"maximised on a full-HD screen", 96, 1920, 1017},
        {"maximised at 144 DPI", 144, 1920, 1009},
        {"maximised on 4K at 144 DPI", 144, 3840, 2089},
    };
    for (const auto& c : cases) {
        // The layout function is called directly, so no window has to be resized. The lumbrel::
        // prefix is needed because the table above has the same name and would hide it.
        const std::vector<placement> placed = lumbrel::mainLayout(c.width, c.height, c.dpi);
        for (const bool tasks : {true, false}) {
            // Leaves out the other view's group. Controls in neither group, such as the title and
            // the footer, are checked with both views.
            const std::vector<int> hidden = tasks ? w.windows().reportControls() : w.windows().taskControls();
            std::vector<placement> shown;
            std::copy_if(placed.begin(), placed.end(), std::back_inserter(shown), [&](const placement& p) {
                return std::find(hidden.begin(), hidden.end(), p.id) == hidden.end();
            });
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const rect& a = shown[i].box;
                // Tested before the pair loop, so the period list must stay inside too, although
                // it is exempt from the overlap check.
                EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= c.width && a.Bottom <= c.height) << c.label << ": " << shown[i].id;
                // Starting at i + 1 compares each pair once and never a box with itself.
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    // The period list's box includes its drop-down, which opens over the report.
                    if (shown[i].id == ids::periodList || shown[j].id == ids::periodList) {
                        continue;
                    }
                    EXPECT_FALSE(overlap(a, shown[j].box)) << c.label << ": " << shown[i].id << " and " << shown[j].id;
                }
            }
        }
    }
}

TEST_F(resizing, minimisingOrAnAreaBelowTheStartUpSizeKeepsTheStartUpPlaces) {
    setUpWindow(false);
    const rect list = boxOf(ids::taskList);
    // Minimising reports an area of 0 by 0; the kind must stop the layout before those numbers are
    // used.
    size(0, 0, win::sizeMinimized);
    EXPECT_TRUE(os.calls("moveWindow").empty()) << "nothing moves while minimised";
    size(400, 300);
    // An area of 400 by 300 is laid out as if it were 690 by 478: the list still ends at 668 and
    // Start Task stays at 397, beyond the visible area.
    EXPECT_EQ((std::vector<int>{boxOf(ids::taskList).Right, boxOf(ids::startTask).Top}), (std::vector<int>{list.Right, 397}));
}

TEST_F(resizing, theMainWindowIsNeverMadeSmallerThanAtStartUp) {
    os.systemDpi = 144;
    setUpWindow(true);
    minMaxInfo limits{};
    // Starting from 1 by 1 shows whether the handler wrote to the structure, which it reaches
    // through the pointer in lparam.
    limits.MinTrackSize = point{1, 1};
    w.windowProc(mainWindow(), win::wmGetMinMaxInfo, 0, reinterpret_cast<lparam>(&limits));
    // The fake's frame adds 6 by 29 to the client area of 1035 by 717.
    EXPECT_EQ((std::vector<int>{limits.MinTrackSize.X, limits.MinTrackSize.Y}), (std::vector<int>{1041, 746}));

    // The mini timer is not sizable; held to the main window's size it would grow when created.
    minMaxInfo miniLimits{};
    miniLimits.MinTrackSize = point{1, 1};
    // The same window procedure serves both windows, so it has to tell them apart by handle; the
    // untouched 1 by 1 shows that the mini timer gets no minimum.
    w.windowProc(w.windows().mini(), win::wmGetMinMaxInfo, 0, reinterpret_cast<lparam>(&miniLimits));
    EXPECT_EQ((std::vector<int>{miniLimits.MinTrackSize.X, miniLimits.MinTrackSize.Y}), (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace lumbrel::testing
