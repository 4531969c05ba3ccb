#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/placement.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// The main window's controls in creation order, which is also the order of keyboard navigation.
const placed mainLayout[] = {
    {1, u"STATIC", u"Orvane Lumbrel by Mirt", 20, 16, 460, 29, win::ssLeft},
    {2, u"STATIC", u"", 22, 54, 640, 24, win::ssLeft},
    {100, u"BUTTON", u"Start General", 20, 84, 126, 32, win::wsTabStop},
    {101, u"BUTTON", u"Pause", 154, 84, 88, 32, win::wsTabStop},
    {102, u"BUTTON", u"Stop", 250, 84, 80, 32, win::wsTabStop},
    {119, u"BUTTON", u"Correct\u2026", 338, 84, 121, 32, win::wsTabStop},
    {115, u"BUTTON", u"Collapse", 467, 84, 95, 32, win::wsTabStop},
    {116, u"BUTTON", u"Quit", 570, 84, 98, 32, win::wsTabStop},
    {103, u"BUTTON", u"Tasks", 20, 132, 116, 31, win::wsTabStop},
    {104, u"BUTTON", u"Hours", 144, 132, 116, 31, win::wsTabStop},
    {105, u"BUTTON", u"App Usage", 268, 132, 116, 31, win::wsTabStop},
    {106, u"BUTTON", u"Activity", 392, 132, 116, 31, win::wsTabStop},
    {3, u"LISTBOX", u"", 20, 174, 648, 214,
     win::wsBorder | win::wsVScroll | win::wsTabStop | win::lbsNoIntegralHeight | win::lbsNotify},
    {4, u"EDIT", u"", 20, 397, 246, 30, win::wsBorder | win::wsTabStop | win::esAutoHScroll},
    {5, u"BUTTON", u"Weekly", 275, 397, 75, 30, win::wsTabStop | win::bsAutoCheckBox},
    {108, u"BUTTON", u"Add Task", 356, 397, 88, 30, win::wsTabStop},
    {109, u"BUTTON", u"Delete", 450, 397, 89, 30, win::wsTabStop},
    {107, u"BUTTON", u"Start Task", 545, 397, 123, 30, win::wsTabStop},
    {118, u"COMBOBOX", u"", 20, 174, 115, 140, win::wsVScroll | win::wsTabStop | win::cbsDropDownList},
    {110, u"BUTTON", u"Previous", 143, 174, 82, 28, win::wsTabStop},
    {111, u"BUTTON", u"Next", 232, 174, 63, 28, win::wsTabStop},
    {112, u"BUTTON", u"Refresh", 302, 174, 80, 28, win::wsTabStop},
    {113, u"BUTTON", u"Export CSV", 550, 174, 118, 28, win::wsTabStop},
    {6, u"EDIT", u"", 20, 211, 648, 216,
     win::wsBorder | win::wsVScroll | win::wsTabStop | win::esMultiLine | win::esAutoVScroll | win::esReadOnly},
    {114, u"BUTTON", u"Need better marketing? Ask Mirt", 20, 438, 229, 31, win::wsTabStop},
    {7, u"STATIC", u"", 260, 443, 408, 25, win::ssLeft},
};

class layout : public shellTest {};

TEST_F(layout, setupCreatesEveryControlInOrderAtItsPlace) {
    setUpWindow(false);
    std::vector<windowHandle> children;
    for (const placed& p : mainLayout) {
        expectPlaced(os, w.windows(), p, w.windows().hwnd());
        children.push_back(ctl(p.id));
        EXPECT_EQ(os.at(ctl(p.id)).font, p.id == ids::title ? w.windows().titleFont() : w.windows().font()) << p.id;
    }
    EXPECT_TRUE(std::is_sorted(children.begin(), children.end())) << "created in the order of the table";
    EXPECT_EQ(w.windows().controls().size(), std::size(mainLayout));
    EXPECT_EQ(w.windows().taskControls(), (std::vector<int>{3, 4, 5, 108, 109, 107}));
    EXPECT_EQ(w.windows().reportControls(), (std::vector<int>{118, 110, 111, 112, 113, 6}));
}

TEST_F(layout, theWeeklyCheckBoxAloneIsDrawnWithoutVisualStyles) {
    // Themed, a check box ignores the text colour of WM_CTLCOLORSTATIC and its label would be dark
    // on the dark background.
    buildWindow(w, os, true);
    EXPECT_EQ(os.calls("setWindowTheme"), std::vector<std::string>{"setWindowTheme #5 \"\" \"\""});
}

TEST_F(layout, positionsAndSizesScaleWithTheDpi) {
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
    EXPECT_EQ(os.log, (std::vector<std::string>{
                          "createWindow #900",
                          "sendMessage #900 " + std::to_string(win::wmSetFont) + " " + std::to_string(w.windows().font().word()) + " 1",
                          "showWindow #900 " + std::to_string(win::swShow)}));
    EXPECT_EQ(w.windows().controls().at(900).HWND, h);
    EXPECT_EQ(w.windows().controls().at(900).Last, "Extra");
}

TEST_F(layout, aControlThatCouldNotBeCreatedIsEnteredWithAZeroHandle) {
    setUpWindow(false);
    os.refuseWindow = [](const windowSpec& s) { return s.MenuOrId == 901; };
    w.windows().element(w.windows().hwnd(), 901, "STATIC", "", 0, 0, 1, 1, 0);
    ASSERT_EQ(w.windows().controls().count(901), 1u);
    EXPECT_EQ(w.windows().controls().at(901).HWND, windowHandle{});
    w.windows().text(901, "ignored by the desktop");
    EXPECT_EQ(w.windows().controls().at(901).Last, "ignored by the desktop") << "remembered whatever SetWindowTextW gave";
}

TEST_F(layout, aLaterElementWithTheSameIdReplacesTheEntry) {
    setUpWindow(false);
    const windowHandle first = ctl(ids::status);
    w.windows().element(w.windows().hwnd(), ids::status, "STATIC", "again", 0, 0, 1, 1, 0);
    EXPECT_NE(w.windows().controls().at(ids::status).HWND, first);
    EXPECT_EQ(w.windows().controls().at(ids::status).Last, "again");
}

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
        os.log.clear();
        w.windows().text(s.id, s.text);
        EXPECT_EQ(os.log, s.calls) << s.label;
    }
}

TEST_F(layout, textComparesWithTheRememberedTextNotTheShownOne) {
    setUpWindow(false);
    os.type(ctl(ids::taskName), u"typed by the user");
    w.windows().text(ids::taskName, "");
    EXPECT_TRUE(os.calls("setWindowText").empty());
    EXPECT_EQ(shown(ids::taskName), "typed by the user");
}

}  // namespace
}  // namespace lumbrel::testing
