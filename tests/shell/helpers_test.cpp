/*
 * Checks the small helpers between the shell and the desktop calls: text conversion, message
 * boxes, opening a path, registered messages, visibility, DPI scaling and fonts. The fixture's
 * fake desktop plays both sides: a test first loads the answer it should give, then reads back the
 * calls it recorded. Text conversion needs no desktop and is tested without the fixture. Tables of
 * cases share one desktop, so each case sets its own input before calling.
 */
#include <gtest/gtest.h>

#include "shell/helpers.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// The NUL case passes the length 4, since a string built from the literal alone would end at the
// first NUL. The last input is split before "e" because a hex escape takes in every hex digit
// after it.
TEST(wide, dropsNulsAndConvertsToUtf16) {
    const struct {
        const char* label;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"empty text is only the terminator", "", u""},
        {"NUL characters are removed, not an error", std::string("a\0b\0", 4), u"ab"},
        {"a character beyond U+FFFF becomes its surrogate pair", "x\xF0\x9F\x98\x80", u"x\xD83D\xDE00"},
        {"an invalid UTF-8 byte becomes U+FFFD", "a\xFFz", u"a\xFFFDz"},
        {"non-ASCII text", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93", u"Gr\u00FC\u00DFe \u2013"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wide(c.in), c.out) << c.label;
    }
}

class helpers : public shellTest {};

TEST_F(helpers, everyMessageBoxCarriesTheProductCaptionAndGivesTheAnswer) {
    // The answers are used up in order: Yes for the first box, No for the second.
    os.boxAnswers = {win::idYes, win::idNo};
    EXPECT_EQ(alert(os, windowHandle{}, "Delete?", win::mbYesNoWarning), win::idYes);
    EXPECT_EQ(alert(os, windowHandle{0x55}, "Again?", win::mbYesNoWarning), win::idNo);
    ASSERT_EQ(os.boxes.size(), 2u);
    for (const messageBoxCall& box : os.boxes) {
        EXPECT_EQ(box.caption, "Orvane Lumbrel by Mirt");
        EXPECT_EQ(box.flags, win::mbYesNoWarning);
    }
    EXPECT_EQ(os.boxes[1].owner, windowHandle{0x55});
    EXPECT_EQ(os.boxes[1].text, "Again?");
}

TEST_F(helpers, shellOpenSucceedsOnlyAbove32) {
    const struct {
        const char* label;
        std::intptr_t answer;
        bool opened;
    } cases[] = {
        {"0: out of memory", 0, false},
        {"2: file not found", 2, false},
        {"32: the last failure code", 32, false},
        {"33: the first success", 33, true},
        {"a handle-like value", 0x7FFF0000, true},
    };
    for (const auto& c : cases) {
        os.shellResult = c.answer;
        EXPECT_EQ(shellOpen(os, "C:\\Users\\user"), c.opened) << c.label;
    }
    // The fake result changes per case but the path does not, so the first recorded call stands
    // for the rest.
    EXPECT_EQ(os.calls("shellExecuteOpen").front(), "shellExecuteOpen C:\\Users\\user");
}

TEST_F(helpers, registerMessageGivesTheRegisteredNumber) {
    os.taskbarCreatedMessage = 0xC0F1;
    EXPECT_EQ(registerMessage(os, "TaskbarCreated"), 0xC0F1u);
    EXPECT_EQ(os.calls("registerWindowMessage"), std::vector<std::string>{"registerWindowMessage TaskbarCreated"});
}

TEST_F(helpers, user32VisibleFollowsTheWindow) {
    setUpWindow();
    EXPECT_TRUE(user32Visible(os, w.windows().mini()));
    // The command 0 is SW_HIDE, so the same handle turns from visible to hidden.
    os.showWindow(w.windows().mini(), 0);
    EXPECT_FALSE(user32Visible(os, w.windows().mini()));
    EXPECT_FALSE(user32Visible(os, windowHandle{0x12345})) << "not a window";
}

TEST_F(helpers, pxRoundsHalvesUp) {
    const struct {
        int dpi;
        int units;
        int pixels;
    } cases[] = {
        {96, 690, 690},  {96, 478, 478},  {120, 690, 863}, {120, 478, 598}, {144, 690, 1035},
        {144, 478, 717}, {120, 29, 36},   {120, 648, 810}, {144, 648, 972}, {120, 145, 181},
        {120, 126, 158}, {120, 176, 220}, {120, 48, 60},   {120, 15, 19},   {120, 23, 29},
    };
    for (const auto& c : cases) {
        partAccess::setDpi(w, c.dpi);
        EXPECT_EQ(w.windows().px(c.units), c.pixels) << c.units << " units at " << c.dpi << " DPI";
    }
}

TEST_F(helpers, makeFontAsksForACharacterHeightInSegoeUi) {
    // Set before prepare(), which makes the fonts for the DPI in force.
    os.systemDpi = 120;
    w.windows().prepare();
    ASSERT_EQ(os.fonts.size(), 3u);
    // A negative height asks GDI for the character height instead of the cell height. 19 and 29
    // are what 15 and 23 units scale to at 120 DPI.
    EXPECT_EQ(os.fonts[0].Height, -19);
    EXPECT_EQ(os.fonts[0].Weight, 400);
    EXPECT_EQ(os.fonts[1].Height, -29);
    EXPECT_EQ(os.fonts[1].Weight, 700);
    for (const fontSpec& f : {os.fonts[0], os.fonts[1]}) {
        EXPECT_EQ(f.Face, u"Segoe UI");
        EXPECT_EQ(f.CharSet, 1u) << "DEFAULT_CHARSET";
        EXPECT_EQ(f.Quality, 5u) << "CLEARTYPE_QUALITY";
    }
}

}  // namespace
}  // namespace lumbrel::testing
