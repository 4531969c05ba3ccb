/*
 * Checks that a desktop, real or simulated, answers windowing calls the way the tracker expects,
 * by running one list of cases against whatever makeDesktopUnderTest returns. For each case the
 * parameterised test makes a desktop, builds a scene on it with its own window class and main
 * window, and hands the scene to the case function. The cases act through the desktop interface
 * and judge the return values and the messages that the scene's recorder noted. That record grows
 * through a whole case, so a case clears it where only later messages count. A case that holds on
 * Windows alone carries its reason in the list and is skipped on Wine.
 */
#include "tests/contract/desktop_contract.h"

#include <algorithm>
#include <functional>
#include <string>

#include "ledger/text/unicode.h"
#include "shell/win32_values.h"
#include "tests/contract/queued.h"
#include "tests/contract/recorder.h"

namespace lumbrel::testing {

// A fresh desktop's windows for one case: a registered class whose windows hand their messages to
// `handler`, and one top-level window of it.
class contractScene {
public:
    // Registers a class and makes the hidden main window. Nothing is asserted here: if the window
    // cannot be made, main stays null and the test that built the scene skips the case.
    explicit contractScene(desktopUnderTest& desktopToTest)
        : under(desktopToTest), os(desktopToTest.os()), handler(os) {
        // Counts the scenes of this process. Together with the process id it gives each scene a
        // class name of its own, so the third scene of process 4120 uses "Lumbrel.Contract.4120.3"
        // and never meets a class left by an earlier one.
        static int next = 0;
        className = utf8ToUtf16("Lumbrel.Contract." + std::to_string(os.currentProcessId()) + "." +
                                std::to_string(++next));
        windowClass wc;
        wc.Style = win::csVRedraw | win::csHRedraw;
        wc.Instance = os.moduleHandle();
        wc.Cursor = os.loadCursor(instanceHandle{}, win::idcArrow);
        // Kept in a member as well as in the class, so that a case can check who owns the brush
        // after registration.
        background = os.createSolidBrush(win::backgroundColour);
        wc.Background = background;
        wc.Name = className;
        // The class keeps the address of this scene's recorder, so the scene has to stay where it
        // is while its windows exist.
        wc.Handler = &handler;
        classRegistered = os.registerClass(wc);
        main = topLevel(u"Contract window");
    }
    // A copy would destroy the same windows a second time, and the registered class would still
    // point at the first scene's recorder.
    contractScene(const contractScene&) = delete;
    contractScene& operator=(const contractScene&) = delete;
    // Destroys the top-level windows, newest first. A window that the case already destroyed is
    // still in the list; the call then just answers false. The recorder is a member and so still
    // there to hear the messages that destruction sends.
    ~contractScene() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            os.destroyWindow(*it);
        }
    }

    // Makes a top-level window of the scene's class, not yet visible. Its outer rectangle runs
    // from (10, 10) to (410, 310), which the rectangle case relies on. On failure the null handle
    // is returned and nothing is kept for the destructor.
    windowHandle topLevel(const std::u16string& title) {
        windowSpec shape;
        shape.ClassName = className;
        shape.Title = title;
        shape.Style = win::mainWindowStyle;
        shape.X = 10;
        shape.Y = 10;
        shape.Width = 400;
        shape.Height = 300;
        shape.Instance = os.moduleHandle();
        const windowHandle made = os.createWindow(shape);
        if (made) {
            made_.push_back(made);
        }
        return made;
    }

    // A control of `parent` (the main window when 0), laid out as the tracker's are.
    windowHandle control(const char16_t* controlClass, const std::u16string& text, std::uint32_t style, int id,
                         windowHandle parent = windowHandle{}) {
        windowSpec shape;
        shape.ClassName = controlClass;
        shape.Title = text;
        // Callers leave WS_CHILD out of their styles; it is added here for every control.
        shape.Style = style | win::wsChild;
        shape.X = 10;
        // The id chooses the row: 40 gives y 10, 41 gives 40, 43 gives 100, and 48 would be back
        // at 10. At 120 high, neighbouring controls overlap, which does not matter to the cases.
        shape.Y = 10 + 30 * (id % 8);
        shape.Width = 200;
        shape.Height = 120;
        shape.Parent = parent ? parent : main;
        // For a child window this slot holds its id and not a menu. The id comes back in the low
        // word of WM_COMMAND, where the Enter and Alt cases look for it.
        shape.MenuOrId = static_cast<std::uintptr_t>(id);
        shape.Instance = os.moduleHandle();
        return os.createWindow(shape);  // destroyed with its parent
    }

    // The capacity includes the closing NUL, so up to 255 UTF-16 units come back, more than any
    // text used here.
    std::u16string text(windowHandle window) { return os.windowText(window, 256); }

    // Runs the loop's steps, as the tracker's loop does, until `done` holds; false when the
    // desktop ran out of messages first.
    bool pumpUntil(const std::function<bool()>& done) {
        // Waiting comes first because fetching from an empty queue would block the test for good.
        // The condition is tested before each fetch, so nothing more is taken once it holds. The
        // limit of 10000 messages ends a case whose timer keeps ticking while its condition never
        // comes true.
        winMessage msg;
        for (int handed = 0; handed < 10000 && !done(); ++handed) {
            // Zero from getMessage means WM_QUIT and a negative value an error; either way no
            // message is there to dispatch.
            if (!under.awaitMessage() || os.getMessage(msg) <= 0) {
                return false;
            }
            os.translateAndDispatch(msg);
        }
        // Asked once more, because the loop may have ended at its limit and not through the
        // condition.
        return done();
    }

    desktopUnderTest& under;
    // Declared before handler, which is initialised from it.
    desktop& os;
    // Notes every message that reaches windows of the scene's class. Standard controls have
    // classes of their own, so their messages do not show up here.
    recorder handler;
    std::u16string className;
    // Kept and not asserted in the constructor, so that the case about registration can report it.
    bool classRegistered = false;
    brushHandle background;  // the class's, deleted with it
    windowHandle main;

private:
    // Top-level windows only. Controls are left out because they go with their parent.
    std::vector<windowHandle> made_;
};

namespace {

// A number from the range set aside for applications, so no system class gives it a meaning and it
// can only come from the case itself.
constexpr std::uint32_t probe = win::wmApp + 5;
// No button type is named because the plain push button is type zero; control() adds the child
// style.
constexpr std::uint32_t pushButton = win::wsTabStop | win::wsVisible;

// Answers the size of the record when the message never came. Callers therefore compare the result
// with the size before they use it as an index.
std::size_t firstIndexOf(const recorder& r, windowHandle window, std::uint32_t number) {
    const auto found = std::find_if(r.seen.begin(), r.seen.end(), [&](const seenMessage& m) {
        return m.window == window && m.message == number;
    });
    return static_cast<std::size_t>(found - r.seen.begin());
}

// ---- Creating windows --------------------------------------------------------------------------

void windowsAreMadeWithTheirTextAndAncestry(contractScene& s) {
    EXPECT_EQ(s.text(s.main), u"Contract window");
    // The text mixes an accented letter with a character that takes two UTF-16 units, so a
    // narrowing on the way in or out would show.
    const windowHandle label = s.control(u"STATIC", u"Label \u00e9\U0001F600", win::ssLeft, 40);
    ASSERT_NE(label, windowHandle{});
    EXPECT_EQ(s.text(label), u"Label \u00e9\U0001F600");
    EXPECT_EQ(s.os.rootWindow(label), s.main);
    EXPECT_EQ(s.os.rootWindow(s.main), s.main);
    EXPECT_EQ(s.os.rootWindow(windowHandle{}), windowHandle{});

    EXPECT_EQ(s.control(u"Lumbrel.NoSuchClass", u"", 0, 41), windowHandle{}) << "a class nobody registered";
    // The window is made and then destroyed to get a handle that was valid once. Used as a parent
    // it must make the creation fail, not yield a control without a parent.
    const windowHandle gone = s.topLevel(u"Gone");
    ASSERT_NE(gone, windowHandle{});
    ASSERT_TRUE(s.os.destroyWindow(gone));
    EXPECT_EQ(s.control(u"STATIC", u"", 0, 42, gone), windowHandle{}) << "a parent that is destroyed";
}

// EnumChildWindows lists every descendant, children of children too, and only those, each once;
// the processes of a Store app's frame are told apart through this list.
void childWindowsAreEveryDescendant(contractScene& s) {
    // Three controls on two levels: Group and Beside lie in the main window and Inner lies in
    // Group.
    const windowHandle group = s.control(u"STATIC", u"Group", win::ssLeft, 43);
    const windowHandle inner = s.control(u"STATIC", u"Inner", win::ssLeft, 44, group);
    const windowHandle beside = s.control(u"STATIC", u"Beside", win::ssLeft, 45);
    const windowHandle other = s.topLevel(u"Other");
    ASSERT_TRUE(group && inner && beside && other);
    std::vector<windowHandle> children = s.os.childWindows(s.main);
    // Both lists are sorted because the order of the listing is not part of the contract, only its
    // contents are. A child listed twice would still fail the comparison.
    std::sort(children.begin(), children.end());
    std::vector<windowHandle> expected{group, inner, beside};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(children, expected);
    // Asked from Group, the list holds Inner alone: neither Group itself nor its sibling Beside.
    EXPECT_EQ(s.os.childWindows(group), std::vector<windowHandle>{inner});
    EXPECT_TRUE(s.os.childWindows(inner).empty());
    EXPECT_TRUE(s.os.childWindows(other).empty());
}

// The second registration has the same instance, name and handler as the first, and still has to
// be refused.
void aClassNameIsRegisteredOnce(contractScene& s) {
    ASSERT_TRUE(s.classRegistered);
    windowClass again;
    again.Instance = s.os.moduleHandle();
    again.Name = s.className;
    again.Handler = &s.handler;
    EXPECT_FALSE(s.os.registerClass(again)) << "the name is taken";

    windowClass noHandler;
    noHandler.Instance = s.os.moduleHandle();
    // A fresh name, so that the missing handler is the only reason left for the refusal.
    noHandler.Name = s.className + u".none";
    EXPECT_FALSE(s.os.registerClass(noHandler)) << "a class without a handler";
}

void aFrameEnclosesTheClientArea(contractScene& s) {
    // These are the scales of 100, 150 and 200 percent.
    for (const std::uint32_t dpi : {96u, 144u, 192u}) {
        // The rectangle goes in as the client area and comes back as the outer window, so its left
        // and top edges move below zero. The width of a frame depends on the system, so only
        // directions are checked.
        rect r{0, 0, 690, 478};
        EXPECT_TRUE(s.os.adjustWindowRectEx(r, win::mainWindowStyle, 0, dpi)) << dpi;
        EXPECT_LT(r.Left, 0) << dpi;
        EXPECT_LT(r.Top, r.Left) << dpi << ": the caption lies above the client area";
        EXPECT_GT(r.Right, 690) << dpi;
        EXPECT_GT(r.Bottom, 478) << dpi;
    }
}

// Both a control and a top-level window can be placed while they exist. The same call with the
// same rectangle fails once the button is destroyed, so the result depends on the window alone.
void placingAWindowFailsOnlyOnceItIsGone(contractScene& s) {
    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);
    ASSERT_NE(button, windowHandle{});
    EXPECT_TRUE(s.os.moveWindow(button, rect{5, 6, 105, 36}, true));
    EXPECT_TRUE(s.os.moveWindow(s.main, rect{20, 30, 520, 430}, true));
    EXPECT_TRUE(s.os.destroyWindow(button));
    EXPECT_FALSE(s.os.moveWindow(button, rect{5, 6, 105, 36}, true));
}

// GetWindowRect: a top-level window's outer rectangle where it was made and then placed, in screen
// coordinates; a control's lies within its window's, at its own size. A window that is gone has none.
void aWindowsRectangleIsWhereItWasPlaced(contractScene& s) {
    const auto expectRect = [](const rect& r, const rect& expected, const char* what) {
        EXPECT_EQ(r.Left, expected.Left) << what;
        EXPECT_EQ(r.Top, expected.Top) << what;
        EXPECT_EQ(r.Right, expected.Right) << what;
        EXPECT_EQ(r.Bottom, expected.Bottom) << what;
    };
    rect outer;
    ASSERT_TRUE(s.os.windowRect(s.main, outer));
    // Made at (10, 10) with 400 by 300, so the far corner is 10 + 400 and 10 + 300.
    expectRect(outer, rect{10, 10, 410, 310}, "as made");
    ASSERT_TRUE(s.os.moveWindow(s.main, rect{20, 30, 520, 430}, true));
    ASSERT_TRUE(s.os.windowRect(s.main, outer));
    expectRect(outer, rect{20, 30, 520, 430}, "as placed");

    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);  // at (10, 10), 200 by 120
    rect inner;
    ASSERT_TRUE(s.os.windowRect(button, inner));
    EXPECT_EQ(inner.Right - inner.Left, 200);
    EXPECT_EQ(inner.Bottom - inner.Top, 120);
    // The control is 10 units inside the client area, and the client area begins at or after the
    // outer corner. The frame between them varies, so this is a lower limit and not an exact
    // position.
    EXPECT_GE(inner.Left, outer.Left + 10) << "within the window's client area";
    EXPECT_GE(inner.Top, outer.Top + 10);
    EXPECT_LE(inner.Right, outer.Right);
    EXPECT_LE(inner.Bottom, outer.Bottom);

    ASSERT_TRUE(s.os.destroyWindow(button));
    // Recognisable values, to show that a failed call does not write to the rectangle.
    rect kept{1, 2, 3, 4};
    EXPECT_FALSE(s.os.windowRect(button, kept));
    expectRect(kept, rect{1, 2, 3, 4}, "left as it was");
}

// GetDpiForWindow: a top-level window is drawn at its monitor's DPI. At (10, 10) it lies on the
// primary monitor, drawn at the system DPI unless its scale was changed since the user signed in;
// a control is drawn at its window's. No window has a DPI.
void aWindowIsDrawnAtItsMonitorsDpi(contractScene& s) {
    // Compared with the system's own value because the DPI depends on the machine that runs the
    // test.
    EXPECT_EQ(s.os.dpiForWindow(s.main), s.os.dpiForSystem());
    const windowHandle label = s.control(u"STATIC", u"Label", win::ssLeft, 40);
    ASSERT_NE(label, windowHandle{});
    EXPECT_EQ(s.os.dpiForWindow(label), s.os.dpiForWindow(s.main));
    const windowHandle gone = s.topLevel(u"Gone");
    ASSERT_TRUE(s.os.destroyWindow(gone));
    // Zero is no usable DPI, so a caller that divides or scales by it has to check for a window
    // that is gone.
    EXPECT_EQ(s.os.dpiForWindow(gone), 0u);
    EXPECT_EQ(s.os.dpiForWindow(windowHandle{}), 0u);
}

// ---- Showing, hiding, enabling -----------------------------------------------------------------

void showingAnswersWhetherTheWindowWasVisible(contractScene& s) {
    // One button is made without the visible style and one with it, while their parent is still
    // hidden. A window counts as visible only when its own flag and those of all its parents are
    // set.
    const windowHandle button = s.control(u"BUTTON", u"Pause", win::wsTabStop, 40);
    const windowHandle shown = s.control(u"BUTTON", u"Stop", win::wsTabStop | win::wsVisible, 41);
    ASSERT_NE(button, windowHandle{});
    ASSERT_NE(shown, windowHandle{});
    EXPECT_FALSE(s.os.isWindowVisible(s.main)) << "created without WS_VISIBLE";
    EXPECT_FALSE(s.os.isWindowVisible(shown)) << "its parent is hidden";

    // The result tells the state before the call, not whether the call worked: false here means
    // that the window had been hidden.
    EXPECT_FALSE(s.os.showWindow(s.main, win::swShowNoActivate));
    EXPECT_TRUE(s.os.isWindowVisible(s.main));
    EXPECT_TRUE(s.os.isWindowVisible(shown));
    // Showing the parent does not set the flag of a control that was made hidden.
    EXPECT_FALSE(s.os.isWindowVisible(button));

    EXPECT_FALSE(s.os.showWindow(button, win::swShow)) << "it was hidden";
    EXPECT_TRUE(s.os.showWindow(button, win::swShow)) << "it was visible";
    EXPECT_TRUE(s.os.isWindowVisible(button));
    EXPECT_TRUE(s.os.showWindow(button, win::swHide));
    EXPECT_FALSE(s.os.isWindowVisible(button));
    EXPECT_FALSE(s.os.showWindow(button, win::swHide));

    EXPECT_TRUE(s.os.showWindow(s.main, win::swHide));
    // The control's own flag is untouched while the parent is hidden, which is why it comes back
    // below without a call of its own.
    EXPECT_FALSE(s.os.isWindowVisible(shown)) << "a hidden parent hides its controls";
    s.os.showWindow(s.main, win::swShowNoActivate);
    EXPECT_TRUE(s.os.isWindowVisible(shown)) << "and showing it again shows them";
}

// A window hidden to the tray and shown again: SW_SHOW keeps its size state, SW_RESTORE makes it
// normal again, and a window minimised from maximised is restored maximised.
void hidingKeepsTheSizeStateAndRestoringMayNot(contractScene& s) {
    // Reads the show command kept in the window's placement. It is separate from visibility, so it
    // can be asked while the window is hidden.
    const auto state = [&] { return s.os.placementShowCommand(s.main); };
    s.os.showWindow(s.main, win::swShowNoActivate);
    EXPECT_EQ(state(), win::swShowNormal);

    s.os.showWindow(s.main, win::swShowMaximized);
    EXPECT_EQ(state(), win::swShowMaximized);
    s.os.showWindow(s.main, win::swHide);
    EXPECT_EQ(state(), win::swShowMaximized) << "hidden, it stays maximised";
    // False because the window was hidden before the call, not because showing it failed.
    EXPECT_FALSE(s.os.showWindow(s.main, win::swShow));
    EXPECT_EQ(state(), win::swShowMaximized) << "SW_SHOW shows it maximised";
    EXPECT_TRUE(s.os.isWindowVisible(s.main));
    s.os.showWindow(s.main, win::swRestore);
    EXPECT_EQ(state(), win::swShowNormal) << "SW_RESTORE gives it its normal size";

    s.os.showWindow(s.main, win::swShowMaximized);
    // Minimising remembers that the window was maximised. That memory has to outlast the hiding
    // that follows, or the restore further down would give the normal size.
    s.os.showWindow(s.main, win::swMinimize);
    EXPECT_EQ(state(), win::swShowMinimized);
    EXPECT_TRUE(s.os.isWindowVisible(s.main)) << "a minimised window is visible";
    s.os.showWindow(s.main, win::swHide);
    EXPECT_EQ(state(), win::swShowMinimized);
    s.os.showWindow(s.main, win::swRestore);
    EXPECT_EQ(state(), win::swShowMaximized) << "minimised from maximised, it is restored maximised";

    // The window is maximised at this point, so this restore makes it normal and the next minimise
    // starts from there.
    s.os.showWindow(s.main, win::swRestore);
    s.os.showWindow(s.main, win::swMinimize);
    s.os.showWindow(s.main, win::swRestore);
    EXPECT_EQ(state(), win::swShowNormal) << "minimised from normal, it is restored normal";
    // Zero is none of the states above, so it can be told from a window that is normal.
    EXPECT_EQ(s.os.placementShowCommand(windowHandle{}), 0);
}

// The result is the former disabled state, the reverse of the flag that is passed in. Each call is
// made twice, so the second one has to report what the first one did.
void enablingAnswersWhetherTheWindowWasDisabled(contractScene& s) {
    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);
    ASSERT_NE(button, windowHandle{});
    EXPECT_FALSE(s.os.enableWindow(button, false)) << "it was enabled";
    EXPECT_TRUE(s.os.enableWindow(button, false)) << "it was disabled";
    EXPECT_TRUE(s.os.enableWindow(button, true));
    EXPECT_FALSE(s.os.enableWindow(button, true));
}

// ---- Texts --------------------------------------------------------------------------------------

void textsCrossUnchangedAndAreCutToTheBuffer(contractScene& s) {
    // Plain letters, accented ones, a symbol, a surrogate pair and the empty text. The empty one
    // is last, so it also shows that an earlier text can be cleared.
    const std::u16string texts[] = {u"Start General", u"Zeit f\u00fcr \u00dcbung", u"Done \u2713",
                                    u"Focus \U0001F600 time", u""};
    // Tried on three system classes because each of them stores and returns its text through its
    // own window procedure.
    for (const char16_t* controlClass : {u"STATIC", u"BUTTON", u"EDIT"}) {
        const std::string label = utf16ToUtf8(controlClass);
        const windowHandle control = s.control(controlClass, u"Initial", 0, 40);
        ASSERT_NE(control, windowHandle{}) << label;
        for (const std::u16string& text : texts) {
            EXPECT_TRUE(s.os.setWindowText(control, text)) << label;
            EXPECT_EQ(s.text(control), text) << label;
        }
        s.os.destroyWindow(control);
    }

    // At most capacity - 1 units and the NUL, cut between the halves of a pair if need be.
    ASSERT_TRUE(s.os.setWindowText(s.main, u"ab\U0001F600cd"));
    // The text is six units: a, b, the two halves of the emoji, c and d. Capacity 4 leaves room
    // for three units and so ends in the lone first half D83D; capacity 5 takes the whole pair.
    // Capacities 0 and 1 have no room for text at all. Callers must therefore be ready for half a
    // character at the end.
    const struct {
        int capacity;
        std::u16string expected;
    } cuts[] = {{0, u""}, {1, u""}, {3, u"ab"}, {4, u"ab\xD83D"}, {5, u"ab\U0001F600"}, {64, u"ab\U0001F600cd"}};
    for (const auto& c : cuts) {
        EXPECT_EQ(s.os.windowText(s.main, c.capacity), c.expected) << "capacity " << c.capacity;
    }
}

// ---- Lists, combo boxes, check boxes and the name field ------------------------------------------

void listsKeepRowsInOrderAndOneSelection(contractScene& s) {
    // List boxes and combo boxes follow the same rules under different message numbers, so each
    // row of the table brings the numbers and the "no row" answer of its class, and the steps
    // below are shared.
    const struct {
        const char16_t* controlClass;
        std::uint32_t style;
        std::uint32_t add, count, getSel, setSel;
        lresult none;
    } lists[] = {
        {u"LISTBOX", win::wsBorder | win::wsVScroll | win::wsTabStop | win::lbsNoIntegralHeight, win::lbAddString,
         win::lbGetCount, win::lbGetCurSel, win::lbSetCurSel, win::lbErr},
        {u"COMBOBOX", win::wsVScroll | win::wsTabStop | win::cbsDropDownList, win::cbAddString, win::cbGetCount,
         win::cbGetCurSel, win::cbSetCurSel, win::cbErr},
    };
    // Chosen out of alphabetical order: a list that sorted its rows would put "alpha" first and
    // answer another index.
    const std::u16string rows[] = {u"Zeta", u"alpha", u"\u00c4rger \U0001F600"};
    for (const auto& l : lists) {
        const std::string label = utf16ToUtf8(l.controlClass);
        const windowHandle list = s.control(l.controlClass, u"", l.style, 40);
        ASSERT_NE(list, windowHandle{}) << label;
        // The count is asked before anything is added, so the indices below start from a list
        // known to be empty.
        EXPECT_EQ(s.os.sendMessage(list, l.count, 0, 0), 0) << label;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.os.sendTextMessage(list, l.add, 0, rows[i]), i) << label << ": rows are not sorted";
        }
        EXPECT_EQ(s.os.sendMessage(list, l.count, 0, 0), 3) << label;
        EXPECT_EQ(s.os.sendMessage(list, l.getSel, 0, 0), l.none) << label << ": nothing selected yet";
        // Setting a selection answers the row that was selected, so success is not simply nonzero:
        // row 0 would answer 0.
        EXPECT_EQ(s.os.sendMessage(list, l.setSel, 2, 0), 2) << label;
        EXPECT_EQ(s.os.sendMessage(list, l.getSel, 0, 0), 2) << label;
        // Clearing the selection succeeds and still answers the error value. The next check is
        // what shows that it worked.
        EXPECT_EQ(s.os.sendMessage(list, l.setSel, static_cast<wparam>(-1), 0), l.none) << label << ": no row";
        EXPECT_EQ(s.os.sendMessage(list, l.getSel, 0, 0), l.none) << label << ": -1 clears the selection";
        s.os.destroyWindow(list);
    }
}

// With two rows the last valid index is 1. Only the answer to index 2 is checked; what a list box
// then has selected is left open.
void aListSelectsNoRowBeyondItsEnd(contractScene& s) {
    const windowHandle list = s.control(u"LISTBOX", u"", win::wsBorder | win::wsVScroll | win::lbsNoIntegralHeight, 40);
    ASSERT_NE(list, windowHandle{});
    for (const char16_t* row : {u"one", u"two"}) {
        s.os.sendTextMessage(list, win::lbAddString, 0, row);
    }
    EXPECT_EQ(s.os.sendMessage(list, win::lbSetCurSel, 1, 0), 1);
    EXPECT_EQ(s.os.sendMessage(list, win::lbSetCurSel, 2, 0), win::lbErr);
    EXPECT_EQ(s.os.sendMessage(list, win::lbResetContent, 0, 0), 0);
    EXPECT_EQ(s.os.sendMessage(list, win::lbGetCount, 0, 0), 0);
    // Row 1 may still have been selected before the reset, and its index must not outlive the
    // rows.
    EXPECT_EQ(s.os.sendMessage(list, win::lbGetCurSel, 0, 0), win::lbErr) << "emptying it drops the selection";
    EXPECT_EQ(s.os.sendMessage(list, win::lbSetCurSel, 0, 0), win::lbErr) << "no row to select";
}

// The text is read with the ordinary window text call, so the caller needs no separate message to
// learn the chosen row's words. Without a selection the text is empty, both at the start and after
// -1.
void aDropDownListShowsItsSelectionAsItsText(contractScene& s) {
    const windowHandle combo = s.control(u"COMBOBOX", u"", win::wsVScroll | win::wsTabStop | win::cbsDropDownList, 40);
    ASSERT_NE(combo, windowHandle{});
    for (const char16_t* kind : {u"Day", u"Week", u"Month"}) {
        s.os.sendTextMessage(combo, win::cbAddString, 0, kind);
    }
    EXPECT_EQ(s.text(combo), u"");
    EXPECT_EQ(s.os.sendMessage(combo, win::cbSetCurSel, 0, 0), 0);
    EXPECT_EQ(s.text(combo), u"Day");
    EXPECT_EQ(s.os.sendMessage(combo, win::cbSetCurSel, 2, 0), 2);
    EXPECT_EQ(s.text(combo), u"Month");
    EXPECT_EQ(s.os.sendMessage(combo, win::cbSetCurSel, static_cast<wparam>(-1), 0), win::cbErr);
    EXPECT_EQ(s.text(combo), u"");
}

void aDropDownListSelectsNoRowBeyondItsEnd(contractScene& s) {
    const windowHandle combo = s.control(u"COMBOBOX", u"", win::wsVScroll | win::wsTabStop | win::cbsDropDownList, 40);
    ASSERT_NE(combo, windowHandle{});
    for (const char16_t* kind : {u"Day", u"Week"}) {
        s.os.sendTextMessage(combo, win::cbAddString, 0, kind);
    }
    // Row 1 is selected first, so that a desktop which merely ignored the bad index would still
    // answer 1 below and be found out.
    EXPECT_EQ(s.os.sendMessage(combo, win::cbSetCurSel, 1, 0), 1);
    EXPECT_EQ(s.os.sendMessage(combo, win::cbSetCurSel, 2, 0), win::cbErr);
    EXPECT_EQ(s.os.sendMessage(combo, win::cbGetCurSel, 0, 0), win::cbErr) << "the selection is cleared";
    // The shown text has to go along with the selection, or the user would see "Week" with nothing
    // chosen.
    EXPECT_EQ(s.text(combo), u"");
}

// The state is set and read by message alone, with no click involved. It starts unchecked and has
// to go both ways.
void aCheckBoxKeepsItsCheck(contractScene& s) {
    const windowHandle box = s.control(u"BUTTON", u"Weekly", win::wsTabStop | win::bsAutoCheckBox, 40);
    ASSERT_NE(box, windowHandle{});
    EXPECT_EQ(s.os.sendMessage(box, win::bmGetCheck, 0, 0), 0);
    s.os.sendMessage(box, win::bmSetCheck, win::bstChecked, 0);
    EXPECT_EQ(s.os.sendMessage(box, win::bmGetCheck, 0, 0), win::bstChecked);
    s.os.sendMessage(box, win::bmSetCheck, 0, 0);
    EXPECT_EQ(s.os.sendMessage(box, win::bmGetCheck, 0, 0), 0);
}

void theNameFieldTakesACueBanner(contractScene& s) {
    const windowHandle edit = s.control(u"EDIT", u"", win::wsBorder | win::wsTabStop | win::esAutoHScroll, 40);
    ASSERT_NE(edit, windowHandle{});
    // The answer 1 means that the banner was accepted.
    EXPECT_EQ(s.os.sendTextMessage(edit, win::emSetCueBanner, 0, u"Name for a recurring task"), 1);
    EXPECT_EQ(s.text(edit), u"") << "the banner is not the field's text";
}

// ---- Messages and the loop ---------------------------------------------------------------------

void aSentMessageIsHandledBeforeTheCallReturns(contractScene& s) {
    // Answers the probe and gives no answer for other messages, so the window otherwise behaves as
    // usual.
    s.handler.reply = [](std::uint32_t number) -> std::optional<lresult> {
        return number == probe ? std::optional<lresult>(1234) : std::nullopt;
    };
    // The handler's reply has to come back through the call itself. The negative parameter shows
    // that its sign survives the trip.
    EXPECT_EQ(s.os.sendMessage(s.main, probe, 7, -9), 1234);
    // Stops the case here, because taking the last entry of an empty record is undefined.
    ASSERT_FALSE(s.handler.seen.empty());
    const seenMessage& last = s.handler.seen.back();
    EXPECT_EQ(last.window, s.main);
    EXPECT_EQ(last.message, probe);
    EXPECT_EQ(last.w, 7u);
    EXPECT_EQ(last.l, -9);
}

void postedMessagesComeThroughTheLoopInOrder(contractScene& s) {
    // Both are posted before the loop runs, so their order in the record can only come from the
    // queue.
    ASSERT_TRUE(s.os.postMessage(s.main, probe, 11, 22));
    ASSERT_TRUE(s.os.postMessage(s.main, probe + 1, 0, 0));
    EXPECT_FALSE(s.handler.saw(s.main, probe)) << "posting does not handle it";
    // Waits for the second message. By then the first must have been handled, if the order is
    // kept.
    ASSERT_TRUE(s.pumpUntil([&] { return s.handler.saw(s.main, probe + 1); }));
    const std::size_t first = firstIndexOf(s.handler, s.main, probe);
    // A missing message would give the size of the record as its index, and the lines below would
    // read past the end.
    ASSERT_LT(first, s.handler.seen.size());
    EXPECT_LT(first, firstIndexOf(s.handler, s.main, probe + 1));
    EXPECT_EQ(s.handler.seen[first].w, 11u);
    EXPECT_EQ(s.handler.seen[first].l, 22);
}

void aDestroyedWindowAnswersNothing(contractScene& s) {
    // A control is made as well, because destroying a window must take its children with it.
    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);
    ASSERT_NE(button, windowHandle{});
    s.os.showWindow(s.main, win::swShowNoActivate);
    ASSERT_TRUE(s.os.destroyWindow(s.main));
    EXPECT_TRUE(s.handler.saw(s.main, win::wmDestroy));
    EXPECT_FALSE(s.os.destroyWindow(s.main)) << "once only";

    // The same answers are expected for the window that was destroyed by name and for the control
    // that went with it. Each call has to fail quietly, since the tracker may still hold such a
    // handle.
    for (const windowHandle gone : {s.main, button}) {
        const std::string label = gone == s.main ? "the window" : "its control";
        EXPECT_FALSE(s.os.isWindowVisible(gone)) << label;
        EXPECT_FALSE(s.os.setWindowText(gone, u"After")) << label;
        EXPECT_EQ(s.text(gone), u"") << label;
        EXPECT_FALSE(s.os.showWindow(gone, win::swShow)) << label;
        // Asked a second time, because the call to show it just before must not have brought
        // anything back.
        EXPECT_FALSE(s.os.isWindowVisible(gone)) << label;
        EXPECT_FALSE(s.os.destroyWindow(gone)) << label;
        EXPECT_EQ(s.os.rootWindow(gone), windowHandle{}) << label;
        EXPECT_FALSE(s.os.postMessage(gone, probe, 0, 0)) << label;
    }
    EXPECT_EQ(s.os.sendMessage(button, win::bmGetCheck, 0, 0), 0);
    // The record still holds the messages from the window's lifetime, so it is emptied to make the
    // last check speak of this one message.
    s.handler.seen.clear();
    EXPECT_EQ(s.os.sendMessage(s.main, probe, 0, 0), 0);
    EXPECT_FALSE(s.handler.saw(s.main, probe)) << "a destroyed window's handler hears no more";
}

void theLoopEndsWithTheQuitCodeAfterThePostedMessages(contractScene& s) {
    ASSERT_TRUE(s.os.postMessage(s.main, probe, 0, 0));
    // The quit request is made after the probe was posted but before anything is fetched. It must
    // not overtake the waiting message.
    s.os.postQuitMessage(3);
    winMessage msg;
    // Starts above zero so that the loop runs at least once.
    int got = 1;
    for (int handed = 0; handed < 10000 && got > 0; ++handed) {
        ASSERT_TRUE(s.under.awaitMessage());
        // Above zero is an ordinary message, zero is WM_QUIT. An error would be negative and also
        // ends the loop, and the check for exactly 0 afterwards tells the two apart.
        if ((got = s.os.getMessage(msg)) > 0) {
            s.os.translateAndDispatch(msg);
        }
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(msg.Message, win::wmQuit);
    // The exit code travels in WParam, where the tracker's loop can pick it up as its result.
    EXPECT_EQ(msg.WParam, 3u);
    EXPECT_TRUE(s.handler.saw(s.main, probe)) << "the posted message came first";
}

// ---- Drawing resources --------------------------------------------------------------------------

void aDrawingObjectIsDeletedOnce(contractScene& s) {
    const brushHandle brush = s.os.createSolidBrush(0x00336699);
    const fontHandle font =
        s.os.createFont(fontSpec{-15, win::fwNormal, win::defaultCharset, win::cleartypeQuality, u"Segoe UI"});
    ASSERT_NE(brush, brushHandle{});
    ASSERT_NE(font, fontHandle{});
    // Each object is deleted twice in a row, so the second answer shows that the first call really
    // released it.
    EXPECT_TRUE(s.os.deleteObject(brush));
    EXPECT_FALSE(s.os.deleteObject(brush)) << "once only";
    EXPECT_TRUE(s.os.deleteObject(font));
    EXPECT_FALSE(s.os.deleteObject(font)) << "once only";
    EXPECT_FALSE(s.os.deleteObject(fontHandle{})) << "no object";
}

void aClassGoesOnlyWithoutWindowsAndTakesItsBrush(contractScene& s) {
    const instanceHandle instance = s.os.moduleHandle();
    ASSERT_NE(s.background, brushHandle{});
    // The main window is still of this class, so the call has to refuse and leave the class
    // usable.
    EXPECT_FALSE(s.os.unregisterClass(s.className, instance)) << "while a window of it is there";
    ASSERT_TRUE(s.os.destroyWindow(s.main));
    EXPECT_TRUE(s.os.unregisterClass(s.className, instance));
    // From registration on the brush belongs to the class. Code that registers a class must not
    // delete the brush itself, nor go on using it once the class is gone.
    EXPECT_FALSE(s.os.deleteObject(s.background)) << "its background brush went with it";
    EXPECT_FALSE(s.os.unregisterClass(s.className, instance)) << "once only";
}

// ---- Timers -------------------------------------------------------------------------------------

void aTimerTicksThroughTheLoopAfterPostedMessages(contractScene& s) {
    // The timer is set before the probe is posted, and the probe must still be handled first.
    // Ticks have a lower rank than posted messages, so a busy queue delays them.
    s.os.setTimer(s.main, 7, 10);
    ASSERT_TRUE(s.os.postMessage(s.main, probe, 0, 0));
    ASSERT_TRUE(s.pumpUntil([&] { return s.handler.saw(s.main, win::wmTimer); }));
    const std::size_t tick = firstIndexOf(s.handler, s.main, win::wmTimer);
    EXPECT_EQ(s.handler.seen[tick].w, 7u) << "the timer's id";
    EXPECT_EQ(s.handler.seen[tick].l, 0) << "no timer procedure";
    EXPECT_LT(firstIndexOf(s.handler, s.main, probe), tick) << "a tick waits for posted messages";
}

void aTimerIsSetOnlyForAWindowThatIsThere(contractScene& s) {
    // A minute is far longer than the case takes, so no tick comes in between. Setting the same id
    // again replaces the timer and does not add a second one.
    EXPECT_EQ(s.os.setTimer(s.main, 7, 60000), 7u) << "a window's timer answers its own id";
    EXPECT_EQ(s.os.setTimer(s.main, 7, 60000), 7u) << "and again when it replaces it";
    const windowHandle gone = s.topLevel(u"Gone");
    ASSERT_NE(gone, windowHandle{});
    ASSERT_TRUE(s.os.destroyWindow(gone));
    // Zero is the failure answer, which is why a window's timer needs an id other than zero to be
    // told apart from it.
    EXPECT_EQ(s.os.setTimer(gone, 7, 60000), 0u);
}

void aDestroyedWindowsTimerStops(contractScene& s) {
    const windowHandle other = s.topLevel(u"Other");
    ASSERT_NE(other, windowHandle{});
    // Both timers have the same period, so the main window's ticks can measure how long the
    // other's has been silent. The other one is set first and would be due first.
    s.os.setTimer(other, 1, 10);
    s.os.setTimer(s.main, 2, 10);
    ASSERT_TRUE(s.os.destroyWindow(other));
    // Three ticks of the main window's timer: the other's would have come by now.
    ASSERT_TRUE(s.pumpUntil([&] { return s.handler.count(s.main, win::wmTimer) >= 3; }));
    EXPECT_FALSE(s.handler.saw(other, win::wmTimer));
}

// ---- Menus ---------------------------------------------------------------------------------------

void aMenuTakesEntriesAndIsDestroyedOnce(contractScene& s) {
    // The entries are not released one by one; they go with the menu. The second destroy must
    // fail, so the handle is dead after the first.
    const menuHandle menu = s.os.createPopupMenu();
    ASSERT_NE(menu, menuHandle{});
    EXPECT_TRUE(s.os.appendMenu(menu, win::mfString, 40, u"Open Lumbrel"));
    EXPECT_TRUE(s.os.appendMenu(menu, win::mfString, 41, u"Pause \u2713"));
    EXPECT_TRUE(s.os.destroyMenu(menu));
    EXPECT_FALSE(s.os.destroyMenu(menu)) << "once only";
}

// ---- The foreground ----------------------------------------------------------------------------

void theWindowBroughtForwardIsInFrontAndOurs(contractScene& s) {
    // Shown first, because a hidden window is not one the user could be working in.
    s.os.showWindow(s.main, win::swShow);
    EXPECT_TRUE(s.os.setForegroundWindow(s.main));
    EXPECT_EQ(s.os.foregroundWindow(), s.main);
    // Ownership is told by process id. The tracker can tell its own windows from other programs'
    // in this way.
    EXPECT_EQ(s.os.windowProcessId(s.main), s.os.currentProcessId());
    EXPECT_EQ(s.os.windowProcessId(windowHandle{}), 0u) << "no window, no process";
    ASSERT_TRUE(s.os.destroyWindow(s.main));
    EXPECT_EQ(s.os.windowProcessId(s.main), 0u) << "nor a destroyed one";
}

void aLockedForegroundStaysWhereItIs(contractScene& s) {
    const windowHandle other = s.topLevel(u"Other");
    ASSERT_NE(other, windowHandle{});
    s.os.showWindow(s.main, win::swShow);
    s.os.showWindow(other, win::swShow);
    ASSERT_TRUE(s.os.setForegroundWindow(s.main));
    // Locked only after the main window is in front, since the lock would refuse that call as
    // well.
    s.under.lockForeground(true);
    EXPECT_FALSE(s.os.setForegroundWindow(other));
    EXPECT_EQ(s.os.foregroundWindow(), s.main);
    // The lock reaches beyond this window, so it must be lifted before the case ends. The checks
    // above do not stop the case when they fail, so this line is always reached from there.
    s.under.lockForeground(false);
}

// ---- Focus and dialog navigation ---------------------------------------------------------------

void theFocusIsOnAControlUntilItIsDestroyed(contractScene& s) {
    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);
    ASSERT_NE(button, windowHandle{});
    s.os.showWindow(s.main, win::swShow);
    s.under.setFocus(button);
    EXPECT_EQ(s.os.focusWindow(), button);
    EXPECT_EQ(s.os.rootWindow(s.os.focusWindow()), s.main);
    s.os.destroyWindow(button);
    // Only says where the focus is not. Which window gets it next, if any, is left open.
    EXPECT_NE(s.os.focusWindow(), button);
}

void theFocusGoesWhereItIsSetAndLeavesAWindowThatIsDisabled(contractScene& s) {
    const windowHandle first = s.control(u"BUTTON", u"First", pushButton, 40);
    const windowHandle second = s.control(u"BUTTON", u"Second", pushButton, 41);
    ASSERT_TRUE(first && second);
    s.os.showWindow(s.main, win::swShow);
    s.os.setFocus(first);
    EXPECT_EQ(s.os.focusWindow(), first);
    s.os.setFocus(second);
    EXPECT_EQ(s.os.focusWindow(), second);
    // The disabled window has the focus at this moment. It loses it, but nothing else receives it,
    // so code that disables a focused control has to set the focus itself.
    s.os.enableWindow(second, false);
    EXPECT_EQ(s.os.focusWindow(), windowHandle{}) << "no window has the focus: the keys go nowhere";
}

void dialogNavigationTakesOnlyItsOwnWindowsMessages(contractScene& s) {
    const windowHandle other = s.topLevel(u"Other");
    ASSERT_NE(other, windowHandle{});
    const windowHandle otherButton = s.control(u"BUTTON", u"Elsewhere", pushButton, 40, other);
    ASSERT_NE(otherButton, windowHandle{});
    s.os.showWindow(other, win::swShow);
    s.under.setFocus(otherButton);
    // The other window, a control inside it and no window at all. None of them belongs to the main
    // window, so navigation for it must decline all three.
    for (const windowHandle target : {other, otherButton, windowHandle{}}) {
        for (const wparam key : {win::vkTab, win::vkReturn}) {
            // The message is built by hand and not posted, so it reaches a window only if
            // isDialogMessage passes it on.
            winMessage keyDown = queued(target, win::wmKeyDown, key);
            EXPECT_FALSE(s.os.isDialogMessage(s.main, keyDown)) << "key " << key << " for another window";
        }
        winMessage posted = queued(target, probe);
        EXPECT_FALSE(s.os.isDialogMessage(s.main, posted));
    }
    EXPECT_EQ(s.os.focusWindow(), otherButton) << "the focus stayed";
    EXPECT_FALSE(s.handler.saw(s.main, win::wmCommand));
    // False tells the loop that the message is still to be dispatched. Had it been handled here
    // too, the loop would deliver it twice.
    EXPECT_FALSE(s.handler.saw(other, probe)) << "what it does not take it leaves to the loop";
}

void dialogNavigationDispatchesTheOtherMessagesOfItsWindows(contractScene& s) {
    const windowHandle button = s.control(u"BUTTON", u"Pause", pushButton, 40);
    ASSERT_NE(button, windowHandle{});
    winMessage forWindow = queued(s.main, probe, 3, 4);
    // True means that the message is done with. The loop must not dispatch it again, and the count
    // of exactly one below shows why.
    EXPECT_TRUE(s.os.isDialogMessage(s.main, forWindow));
    EXPECT_EQ(s.handler.count(s.main, probe), 1u) << "it dispatched the message itself";
    winMessage forControl = queued(button, probe);
    // A control inside the window counts as the window's own, although its message is not a
    // navigation key.
    EXPECT_TRUE(s.os.isDialogMessage(s.main, forControl));
}

// Between the first and the last button lie three controls that Tab must pass over, each for one
// reason: the label has no tab stop, one button is disabled and one is hidden.
void tabMovesTheFocusToTheNextEnabledVisibleTabStop(contractScene& s) {
    const windowHandle first = s.control(u"BUTTON", u"First", pushButton, 40);
    const windowHandle label = s.control(u"STATIC", u"Label", win::wsVisible, 41);
    const windowHandle disabled = s.control(u"BUTTON", u"Disabled", pushButton, 42);
    const windowHandle hidden = s.control(u"BUTTON", u"Hidden", win::wsTabStop, 43);
    const windowHandle last = s.control(u"BUTTON", u"Last", pushButton, 44);
    ASSERT_TRUE(first && label && disabled && hidden && last);
    s.os.enableWindow(disabled, false);
    s.os.showWindow(s.main, win::swShow);
    s.under.setFocus(first);
    ASSERT_EQ(s.os.focusWindow(), first);

    winMessage tab = queued(first, win::wmKeyDown, win::vkTab);
    EXPECT_TRUE(s.os.isDialogMessage(s.main, tab));
    EXPECT_EQ(s.os.focusWindow(), last) << "past the label, the disabled and the hidden button";
    // A key message goes to the window with the focus, so the same message is addressed to the
    // last button before it is used again.
    tab.Window = last;
    EXPECT_TRUE(s.os.isDialogMessage(s.main, tab));
    EXPECT_EQ(s.os.focusWindow(), first) << "round to the first again";
    EXPECT_FALSE(s.handler.saw(s.main, win::wmKeyDown)) << "the key went to navigation only";
}

// On Enter, navigation asks the window for its default button with DM_GETDEFID. The answer has a
// marker in the high word and the control's id in the low word, 40 for the named button. Zero
// means that there is none, and then WM_COMMAND comes with the id of OK, although no control here
// has that id.
void enterPressesTheButtonTheWindowNames(contractScene& s) {
    constexpr int named = 40;
    constexpr int greyed = 41;
    const windowHandle button = s.control(u"BUTTON", u"Named", pushButton, named);
    const windowHandle disabled = s.control(u"BUTTON", u"Greyed", pushButton, greyed);
    ASSERT_TRUE(button && disabled);
    s.os.enableWindow(disabled, false);
    s.os.showWindow(s.main, win::swShow);
    s.under.setFocus(button);

    const struct {
        const char* label;
        lresult defaultAnswer;
        bool pressed;
        wparam command;
    } cases[] = {
        {"the named button", (lresult{win::dcHasDefId} << 16) | named, true, named},
        {"a disabled button is not pressed", (lresult{win::dcHasDefId} << 16) | greyed, false, 0},
        {"no default button: OK", 0, true, win::idOk},
    };
    for (const auto& c : cases) {
        // Without this, the WM_COMMAND of the first case would be found again in the second, where
        // none may come.
        s.handler.seen.clear();
        s.handler.reply = [&](std::uint32_t number) -> std::optional<lresult> {
            return number == win::dmGetDefId ? std::optional<lresult>(c.defaultAnswer) : std::nullopt;
        };
        winMessage enter = queued(button, win::wmKeyDown, win::vkReturn);
        EXPECT_TRUE(s.os.isDialogMessage(s.main, enter)) << c.label;
        EXPECT_TRUE(s.handler.saw(s.main, win::dmGetDefId)) << c.label;
        const std::size_t command = firstIndexOf(s.handler, s.main, win::wmCommand);
        // An index below the size means that the command came. It stops the case on a mismatch, so
        // the entry is read only when it exists.
        ASSERT_EQ(command < s.handler.seen.size(), c.pressed) << c.label;
        if (c.pressed) {
            // The low 16 bits of WParam hold the id and the high bits tell what happened to the
            // control, so the rest is masked off.
            EXPECT_EQ(s.handler.seen[command].w & 0xFFFF, c.command) << c.label;
        }
        EXPECT_FALSE(s.handler.saw(s.main, win::wmKeyDown)) << c.label;
    }
}

void anOwnedWindowIsItsOwnRootAndShowsWithoutItsOwner(contractScene& s) {
    windowSpec shape;
    shape.ClassName = s.className;
    shape.Title = u"Owned";
    shape.Style = win::dialogWindowStyle;
    shape.X = 20;
    shape.Y = 20;
    shape.Width = 200;
    shape.Height = 100;
    // The same field means parent with the child style and owner without it.
    shape.Parent = s.main;  // the owner: no WS_CHILD
    shape.Instance = s.os.moduleHandle();
    const windowHandle owned = s.os.createWindow(shape);
    ASSERT_NE(owned, windowHandle{});
    // Its parent is the owned window, so its root must be that one and not the main window behind
    // it.
    const windowHandle field = s.control(u"EDIT", u"", win::wsTabStop | win::wsVisible, 40, owned);
    EXPECT_EQ(s.os.rootWindow(owned), owned) << "GA_ROOT climbs parents, not owners";
    EXPECT_EQ(s.os.rootWindow(field), owned);
    s.os.showWindow(s.main, win::swHide);
    s.os.showWindow(owned, win::swShow);
    EXPECT_TRUE(s.os.isWindowVisible(owned)) << "a hidden owner does not hide it";
    EXPECT_TRUE(s.os.isWindowVisible(field));
    // This window was not made through topLevel, so the scene's destructor does not know it.
    s.os.destroyWindow(owned);
}

void escapeCancelsAndAltPressesTheMnemonicsButton(contractScene& s) {
    constexpr int apply = 40;
    const windowHandle label = s.control(u"STATIC", u"&From:", win::wsVisible, 41);
    const windowHandle field = s.control(u"EDIT", u"", win::wsTabStop | win::wsVisible, 42);
    const windowHandle button = s.control(u"BUTTON", u"&Apply", pushButton, apply);
    ASSERT_TRUE(label && field && button);
    s.os.showWindow(s.main, win::swShow);
    s.under.setFocus(button);

    // Escape sends the id of Cancel even though the window has no such button. A window that wants
    // to ignore Escape has to do so in its command handling.
    winMessage escape = queued(button, win::wmKeyDown, win::vkEscape);
    EXPECT_TRUE(s.os.isDialogMessage(s.main, escape));
    std::size_t command = firstIndexOf(s.handler, s.main, win::wmCommand);
    ASSERT_LT(command, s.handler.seen.size()) << "no WM_COMMAND for Escape";
    EXPECT_EQ(s.handler.seen[command].w & 0xFFFF, static_cast<wparam>(win::idCancel));

    s.handler.seen.clear();
    // Bit 29 of LParam says that Alt was held down, which makes this Alt+F and not a plain letter.
    winMessage altF = queued(button, win::wmSysChar, u'f', lparam{1} << 29);
    EXPECT_TRUE(s.os.isDialogMessage(s.main, altF));
    EXPECT_EQ(s.os.focusWindow(), button)
        << "a label's mnemonic moves the focus only in a dialog box class, which handles WM_NEXTDLGCTL";

    // The WM_COMMAND from Escape is still in the record and would be taken for the button's.
    s.handler.seen.clear();
    // The key goes to the edit field while the mnemonic is the button's, so navigation has to
    // search the window's controls. The small a matches the capital in "&Apply".
    winMessage altA = queued(field, win::wmSysChar, u'a', lparam{1} << 29);
    EXPECT_TRUE(s.os.isDialogMessage(s.main, altA));
    command = firstIndexOf(s.handler, s.main, win::wmCommand);
    ASSERT_LT(command, s.handler.seen.size()) << "the button was not pressed";
    EXPECT_EQ(s.handler.seen[command].w & 0xFFFF, static_cast<wparam>(apply));
}

// Row 1 is selected before the reset, so the case shows that the selection goes along with the
// rows and no stale index stays behind.
void aDropDownListIsEmptiedByItsReset(contractScene& s) {
    const windowHandle list = s.control(u"COMBOBOX", u"", win::cbsDropDownList | win::wsVScroll, 40);
    ASSERT_NE(list, windowHandle{});
    s.os.sendTextMessage(list, win::cbAddString, 0, u"One");
    s.os.sendTextMessage(list, win::cbAddString, 0, u"Two");
    s.os.sendMessage(list, win::cbSetCurSel, 1, 0);
    s.os.sendMessage(list, win::cbResetContent, 0, 0);
    EXPECT_EQ(s.os.sendMessage(list, win::cbGetCount, 0, 0), 0);
    EXPECT_EQ(s.os.sendMessage(list, win::cbGetCurSel, 0, 0), win::cbErr);
}

}  // namespace

// The list that the parameterised test runs through: a name, the reason why a case holds on
// Windows only or null when it holds everywhere, and the function. A case function that is not
// entered here never runs. The list is static, so the reference stays valid after the call.
const std::vector<contractCase>& desktopContractCases() {
    static const std::vector<contractCase> cases = {
        {"windowsAreMadeWithTheirTextAndAncestry", nullptr, windowsAreMadeWithTheirTextAndAncestry},
        {"aClassNameIsRegisteredOnce", nullptr, aClassNameIsRegisteredOnce},
        {"childWindowsAreEveryDescendant", nullptr, childWindowsAreEveryDescendant},
        {"aFrameEnclosesTheClientArea", nullptr, aFrameEnclosesTheClientArea},
        {"placingAWindowFailsOnlyOnceItIsGone", nullptr, placingAWindowFailsOnlyOnceItIsGone},
        {"aWindowsRectangleIsWhereItWasPlaced", nullptr, aWindowsRectangleIsWhereItWasPlaced},
        {"aWindowIsDrawnAtItsMonitorsDpi", nullptr, aWindowIsDrawnAtItsMonitorsDpi},
        {"showingAnswersWhetherTheWindowWasVisible", nullptr, showingAnswersWhetherTheWindowWasVisible},
        {"hidingKeepsTheSizeStateAndRestoringMayNot", nullptr, hidingKeepsTheSizeStateAndRestoringMayNot},
        {"enablingAnswersWhetherTheWindowWasDisabled", nullptr, enablingAnswersWhetherTheWindowWasDisabled},
        {"textsCrossUnchangedAndAreCutToTheBuffer", nullptr, textsCrossUnchangedAndAreCutToTheBuffer},
        {"listsKeepRowsInOrderAndOneSelection", nullptr, listsKeepRowsInOrderAndOneSelection},
        {"aListSelectsNoRowBeyondItsEnd", nullptr, aListSelectsNoRowBeyondItsEnd},
        {"aDropDownListShowsItsSelectionAsItsText", nullptr, aDropDownListShowsItsSelectionAsItsText},
        {"aDropDownListSelectsNoRowBeyondItsEnd",
         "Wine keeps the old row when CB_SETCURSEL names none; Windows documents that it clears the selection",
         aDropDownListSelectsNoRowBeyondItsEnd},
        {"aCheckBoxKeepsItsCheck", nullptr, aCheckBoxKeepsItsCheck},
        {"theNameFieldTakesACueBanner", nullptr, theNameFieldTakesACueBanner},
        {"aSentMessageIsHandledBeforeTheCallReturns", nullptr, aSentMessageIsHandledBeforeTheCallReturns},
        {"postedMessagesComeThroughTheLoopInOrder", nullptr, postedMessagesComeThroughTheLoopInOrder},
        {"aDestroyedWindowAnswersNothing", nullptr, aDestroyedWindowAnswersNothing},
        {"theLoopEndsWithTheQuitCodeAfterThePostedMessages", nullptr,
         theLoopEndsWithTheQuitCodeAfterThePostedMessages},
        {"aDrawingObjectIsDeletedOnce", nullptr, aDrawingObjectIsDeletedOnce},
        {"aClassGoesOnlyWithoutWindowsAndTakesItsBrush", nullptr, aClassGoesOnlyWithoutWindowsAndTakesItsBrush},
        {"aTimerTicksThroughTheLoopAfterPostedMessages", nullptr, aTimerTicksThroughTheLoopAfterPostedMessages},
        {"aTimerIsSetOnlyForAWindowThatIsThere", nullptr, aTimerIsSetOnlyForAWindowThatIsThere},
        {"aDestroyedWindowsTimerStops", nullptr, aDestroyedWindowsTimerStops},
        {"aMenuTakesEntriesAndIsDestroyedOnce", nullptr, aMenuTakesEntriesAndIsDestroyedOnce},
        {"theWindowBroughtForwardIsInFrontAndOurs", nullptr, theWindowBroughtForwardIsInFrontAndOurs},
        {"aLockedForegroundStaysWhereItIs", "Wine has no foreground lock: LockSetForegroundWindow does nothing there",
         aLockedForegroundStaysWhereItIs},
        {"theFocusIsOnAControlUntilItIsDestroyed", nullptr, theFocusIsOnAControlUntilItIsDestroyed},
        {"theFocusGoesWhereItIsSetAndLeavesAWindowThatIsDisabled", nullptr,
         theFocusGoesWhereItIsSetAndLeavesAWindowThatIsDisabled},
        {"dialogNavigationTakesOnlyItsOwnWindowsMessages", nullptr, dialogNavigationTakesOnlyItsOwnWindowsMessages},
        {"dialogNavigationDispatchesTheOtherMessagesOfItsWindows", nullptr,
         dialogNavigationDispatchesTheOtherMessagesOfItsWindows},
        {"tabMovesTheFocusToTheNextEnabledVisibleTabStop", nullptr, tabMovesTheFocusToTheNextEnabledVisibleTabStop},
        {"enterPressesTheButtonTheWindowNames", nullptr, enterPressesTheButtonTheWindowNames},
        {"anOwnedWindowIsItsOwnRootAndShowsWithoutItsOwner", nullptr, anOwnedWindowIsItsOwnRootAndShowsWithoutItsOwner},
        {"escapeCancelsAndAltPressesTheMnemonicsButton", nullptr, escapeCancelsAndAltPressesTheMnemonicsButton},
        {"aDropDownListIsEmptiedByItsReset", nullptr, aDropDownListIsEmptiedByItsReset},
    };
    return cases;
}

// GoogleTest finds this by the type of its argument and prints the case's name in messages, not
// the raw bytes of the struct.
void PrintTo(const contractCase& c, std::ostream* out) {
    *out << c.name;
}

// Becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores. The function names used in the list meet this.
std::string contractCaseName(const ::testing::TestParamInfo<contractCase>& info) {
    return info.param.name;
}

// The desktop is declared before the scene, so the scene is destroyed first and its destructor
// still has a desktop on which to destroy its windows.
TEST_P(desktopContract, holds) {
    const contractCase& c = GetParam();
    const std::unique_ptr<desktopUnderTest> under = makeDesktopUnderTest();
    // Decided before the scene is built, so a skipped case leaves no class or window behind.
    if (c.windowsOnly != nullptr && under->isWine()) {
        GTEST_SKIP() << "Windows only: " << c.windowsOnly;
    }
    contractScene scene(*under);
    // Without a display no case could say anything about the contract, so this is a skip and not a
    // failure.
    if (!scene.main) {
        GTEST_SKIP() << "no window could be created: these cases need a display";
    }
    c.run(scene);
}

}  // namespace lumbrel::testing
