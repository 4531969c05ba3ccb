// The real desktop on real windows and controls.

#include <windows.h>
#include <aclapi.h>
#include <commctrl.h>
#include <objbase.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "ledger/text/unicode.h"
#include "shell/ids.h"
#include "shell/win32_values.h"
#include "tests/windows/desktop_fixture.h"

namespace lumbrel::testing {
namespace {

// From the WM_APP range, which Windows leaves to applications, so the system's own messages cannot
// be mistaken for it. One test also uses the next number up.
constexpr std::uint32_t probe = WM_APP + 5;

// Texts that must cross to the API and back unchanged: accents, a sign from the BMP, and a
// character beyond U+FFFF that travels as a surrogate pair.
const struct {
    const char* label;
    std::u16string text;
} texts[] = {
    {"ascii", u"Start General"},
    {"accented", u"Zeit f\u00fcr \u00dcbung"},
    {"check mark", u"Done \u2713"},
    {"surrogate pair", u"Focus \U0001F600 time"},
    {"empty", u""},
};

// Windows sends the two creation messages from inside the call that creates the window. Seeing
// them proves that the handler was already connected at that time, not attached afterwards.
TEST_F(realDesktop, TheClassProcedureHandsEveryMessageToTheHandler) {
    EXPECT_TRUE(handler.saw(main, WM_NCCREATE));
    EXPECT_TRUE(handler.saw(main, WM_CREATE));

    // A reply with a value becomes the result of the send, as 1234 does here.
    handler.reply = [](std::uint32_t message) -> std::optional<lresult> {
        if (message == probe) {
            return 1234;
        }
        return std::nullopt;
    };
    // The negative value shows that the second parameter keeps its sign on the way through.
    EXPECT_EQ(os.sendMessage(main, probe, 7, -9), 1234);
    // A sent message is handled before the call returns, so the probe must be the latest one
    // recorded.
    const seenMessage& last = handler.seen.back();
    EXPECT_EQ(last.window, main);
    EXPECT_EQ(last.message, probe);
    EXPECT_EQ(last.w, 7u);
    EXPECT_EQ(last.l, -9);
}

// What the handler throws must not unwind through the system code that called the window
// procedure. The calls that caused the messages therefore return normally, and the exception
// surfaces at the next getMessage or, for a dispatched message, from translateAndDispatch.
TEST_F(realDesktop, AnExceptionFromAHandlerComesOutOfTheMessageLoopAndAClosesDestroysNothing) {
    constexpr std::uint32_t throwing = WM_APP + 6;
    handler.reply = [](std::uint32_t message) -> std::optional<lresult> {
        if (message == WM_SETTEXT || message == WM_CLOSE || message == throwing) {
            throw std::runtime_error("handler failed");
        }
        return std::nullopt;
    };
    winMessage msg;
    // DefWindowProcW stored the text although the handler gave up on it; the loop's next step
    // throws what the handler threw.
    EXPECT_TRUE(os.setWindowText(main, u"After a throw"));
    // Reading the text back sends none of the three messages that throw.
    EXPECT_EQ(os.windowText(main, 64), u"After a throw");
    // A message in the queue, so that the loop's step returns even when nothing is thrown.
    os.postMessage(main, WM_NULL, 0, 0);
    EXPECT_THROW(os.getMessage(msg), std::runtime_error);

    // The default handling of a close would destroy the window.
    os.sendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(nativeOf<HWND>(main)));
    os.postMessage(main, WM_NULL, 0, 0);
    EXPECT_THROW(os.getMessage(msg), std::runtime_error);

    // A posted message throws out of its dispatch, and leaves no quit message behind that would
    // close the box telling the user at once.
    os.postMessage(main, throwing, 0, 0);
    // Earlier WM_NULL messages may still be queued, so they are dispatched until the throwing one
    // is at hand, not yet dispatched. A result of 0 or less, meaning quit or failure, ends the
    // loop as well.
    while (os.getMessage(msg) > 0 && msg.Message != throwing) {
        os.translateAndDispatch(msg);
    }
    // Tells the two ways out of the loop apart: after a quit or a failure the message is a
    // different one and the rest would prove nothing.
    ASSERT_EQ(msg.Message, throwing);
    EXPECT_THROW(os.translateAndDispatch(msg), std::runtime_error);
    MSG left;
    // The filter admits nothing but WM_QUIT, and PM_NOREMOVE leaves the queue as it was.
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));

    // Emptied so that the check below can be met by the new probe alone.
    handler.seen.clear();
    os.sendMessage(main, probe, 1, 2);
    EXPECT_TRUE(handler.saw(main, probe)) << "the handler keeps receiving";
}

TEST_F(realDesktop, AClassWithoutAHandlerOrWithATakenNameIsRefused) {
    windowClass noHandler;
    noHandler.Instance = os.moduleHandle();
    // A name of its own, so that the missing handler is the one reason left for the refusal.
    noHandler.Name = className + u".none";
    EXPECT_FALSE(os.registerClass(noHandler));

    windowClass again;
    again.Handler = &handler;
    again.Instance = os.moduleHandle();
    // The name the test window's class already has. Windows refuses a second class of the same
    // name in the same module.
    again.Name = className;
    EXPECT_FALSE(os.registerClass(again));
}

// Registers a class with distinct values and reads it back through the plain API, so a field that
// is swapped or dropped on the way into the Windows record shows up.
TEST_F(realDesktop, TheClassRecordCarriesTheGivenValues) {
    windowClass wc;
    wc.Style = CS_VREDRAW | CS_HREDRAW;
    wc.Handler = &handler;
    wc.Instance = os.moduleHandle();
    wc.Icon = os.loadIcon(instanceHandle{}, win::idiApplication);
    wc.Cursor = os.loadCursor(instanceHandle{}, win::idcArrow);
    wc.Background = os.createSolidBrush(win::backgroundColour);
    wc.Name = className + u".record";
    wc.SmallIcon = os.loadIcon(instanceHandle{}, 32516);  // IDI_INFORMATION: told apart from the large icon
    ASSERT_TRUE(os.registerClass(wc));

    WNDCLASSEXW got{};
    // Windows requires the size to be filled in before the call.
    got.cbSize = sizeof got;
    ASSERT_TRUE(GetClassInfoExW(nativeOf<HINSTANCE>(wc.Instance), apiText(wc.Name), &got));
    // CS_VREDRAW is 1 and CS_HREDRAW is 2, together 3.
    EXPECT_EQ(got.style, 3u);
    EXPECT_EQ(got.cbClsExtra, 0);
    EXPECT_EQ(got.cbWndExtra, 0);
    EXPECT_EQ(seamOf<iconHandle>(got.hIcon), wc.Icon);
    EXPECT_EQ(seamOf<cursorHandle>(got.hCursor), wc.Cursor);
    EXPECT_EQ(seamOf<brushHandle>(got.hbrBackground), wc.Background);
    EXPECT_EQ(seamOf<iconHandle>(got.hIconSm), wc.SmallIcon);
    EXPECT_EQ(got.lpszMenuName, nullptr);
    UnregisterClassW(apiText(wc.Name), nativeOf<HINSTANCE>(wc.Instance));
    DeleteObject(nativeOf<HGDIOBJ>(wc.Background));
}

TEST_F(realDesktop, PostedMessagesReachTheHandlerThroughTheLoop) {
    const windowHandle other = topLevel(win::mainWindowStyle, 200, 100);
    ASSERT_NE(other, windowHandle{});

    ASSERT_TRUE(os.postMessage(main, probe, 11, 22));
    winMessage msg;
    // Dispatches whatever comes before the probe. The comma expression in the condition yields
    // true after a dispatch, so the loop goes on, while the probe itself ends it undispatched and
    // stays in msg for the dialog checks below.
    do {
        ASSERT_GT(os.getMessage(msg), 0);
    } while (msg.Message != probe && (os.translateAndDispatch(msg), true));
    EXPECT_EQ(msg.Window, main);
    EXPECT_EQ(msg.WParam, 11u);
    EXPECT_EQ(msg.LParam, 22);
    // A message for another window is not the dialog's; one for the dialog it dispatches itself.
    EXPECT_FALSE(os.isDialogMessage(other, msg));
    // Must hold before the dialog call on the next line, or the later check could be met by an
    // earlier delivery.
    EXPECT_FALSE(handler.saw(main, probe));
    EXPECT_TRUE(os.isDialogMessage(main, msg));
    EXPECT_TRUE(handler.saw(main, probe));

    ASSERT_TRUE(os.postMessage(other, probe + 1, 0, 0));
    pumpUntil(other, probe + 1);
    EXPECT_TRUE(handler.saw(other, probe + 1));

    os.postQuitMessage(3);
    // Windows hands out the quit message after the posted messages in the queue, so others may
    // come first and are dispatched. getMessage then returns 0, and the exit code 3 arrives as the
    // first parameter.
    int got = 1;
    while ((got = os.getMessage(msg)) > 0) {
        os.translateAndDispatch(msg);
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(msg.Message, static_cast<std::uint32_t>(WM_QUIT));
    EXPECT_EQ(msg.WParam, 3u);
}

// Checks two ways in: the text given at creation and the text set later. The list ends with the
// empty text, so a control that kept its previous text would be found out.
TEST_F(realDesktop, TextsCrossToControlsAndBackUnchanged) {
    for (const char16_t* cls : {u"STATIC", u"BUTTON", u"EDIT"}) {
        const windowHandle control = child(cls, u"Initial \u00e9\U0001F600", 0, 40);
        ASSERT_NE(control, windowHandle{}) << utf16ToUtf8(cls);
        EXPECT_EQ(os.windowText(control, 256), u"Initial \u00e9\U0001F600") << utf16ToUtf8(cls);
        for (const auto& c : texts) {
            EXPECT_TRUE(os.setWindowText(control, c.text)) << utf16ToUtf8(cls) << ": " << c.label;
            EXPECT_EQ(os.windowText(control, 256), c.text) << utf16ToUtf8(cls) << ": " << c.label;
        }
        // The next class is created with the same control id, so the old control goes first.
        os.destroyWindow(control);
    }
}

// The limit counts the terminating nul. With 5 units four letters fit, with 1 none, and the eight
// letters need 9. A limit of 0 gives an empty text too.
TEST_F(realDesktop, WindowTextIsCutToTheBufferAndItsNul) {
    ASSERT_TRUE(os.setWindowText(main, u"abcdefgh"));
    EXPECT_EQ(os.windowText(main, 5), u"abcd");
    EXPECT_EQ(os.windowText(main, 1), u"");
    EXPECT_EQ(os.windowText(main, 0), u"");
    EXPECT_EQ(os.windowText(main, 9), u"abcdefgh");
}

// Neither list sorts: row i must stay task i, and index i of the period list period kind i.
TEST_F(realDesktop, ListsKeepRowsInTheOrderTheyWereAdded) {
    // List boxes and drop-down lists take different message numbers for the same operations with
    // the same parameters, so one table lets a single loop test both.
    const struct {
        const char16_t* className;
        std::uint32_t style;
        int id;
        std::uint32_t add, count, getSel, setSel, textLength, text;
        // The answer to a question about the selection while nothing is selected.
        lresult none;
    } lists[] = {
        {u"LISTBOX", win::wsBorder | win::wsVScroll | win::wsTabStop | win::lbsNoIntegralHeight, ids::taskList,
         LB_ADDSTRING, LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_GETTEXTLEN, LB_GETTEXT, LB_ERR},
        {u"COMBOBOX", win::wsVScroll | win::wsTabStop | win::cbsDropDownList, ids::periodList, CB_ADDSTRING,
         CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR},
    };
    // Chosen out of alphabetical order. A sorting list would put alpha at index 0 and so return 0
    // instead of 1 when it is added.
    const std::u16string rows[] = {u"Zeta", u"alpha", u"\u00c4rger \U0001F600"};
    for (const auto& l : lists) {
        const std::string label = utf16ToUtf8(l.className);
        const windowHandle list = child(l.className, u"", l.style, l.id);
        ASSERT_NE(list, windowHandle{}) << label;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(os.sendTextMessage(list, l.add, 0, rows[i]), i) << label;
        }
        EXPECT_EQ(os.sendMessage(list, l.count, 0, 0), 3) << label;
        EXPECT_EQ(os.sendMessage(list, l.getSel, 0, 0), l.none) << label << ": nothing selected yet";
        EXPECT_EQ(os.sendMessage(list, l.setSel, 2, 0), 2) << label;
        EXPECT_EQ(os.sendMessage(list, l.getSel, 0, 0), 2) << label;
        for (int i = 0; i < 3; ++i) {
            const auto units = static_cast<std::size_t>(os.sendMessage(list, l.textLength, i, 0));
            // The reported length leaves out the nul that the control writes after the text, so
            // the buffer needs one unit more. Without it the control would write past the end.
            std::u16string row(units + 1, u'\0');
            os.sendMessage(list, l.text, i, reinterpret_cast<lparam>(row.data()));
            // Going through c_str ends the text at the first nul, which leaves the spare unit out
            // of the comparison.
            EXPECT_EQ(row.c_str(), rows[i]) << label << " row " << i;
        }
    }
}

TEST_F(realDesktop, PeriodListShowsItsSelection) {
    const windowHandle combo =
        child(u"COMBOBOX", u"", win::wsVScroll | win::wsTabStop | win::cbsDropDownList, ids::periodList);
    ASSERT_NE(combo, windowHandle{});
    for (const char16_t* kind : {u"Day", u"Week", u"Month"}) {
        os.sendTextMessage(combo, CB_ADDSTRING, 0, kind);
    }
    // Setting the selection by message changes the text of the closed list at once, with no click
    // or notification involved.
    EXPECT_EQ(os.sendMessage(combo, CB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(os.windowText(combo, 64), u"Day");
    os.sendMessage(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(os.windowText(combo, 64), u"Month");
}

// The cue banner exists only in version 6 of the common controls, which the manifest asks for.
TEST_F(realDesktop, NameFieldTakesTheCueBannerOfCommonControls6) {
    const windowHandle edit = child(u"EDIT", u"", win::wsBorder | win::wsTabStop | win::esAutoHScroll, ids::taskName);
    ASSERT_NE(edit, windowHandle{});
    // The 0 asks for the banner to vanish when the field gets the focus.
    EXPECT_EQ(os.sendTextMessage(edit, EM_SETCUEBANNER, 0, u"Name for a recurring task"), TRUE);
    std::u16string banner(64, u'\0');
    // This message takes the buffer as its first parameter and the size in characters as its
    // second.
    os.sendMessage(edit, EM_GETCUEBANNER, reinterpret_cast<wparam>(banner.data()), 64);
    EXPECT_EQ(banner.c_str(), std::u16string(u"Name for a recurring task"));
}

TEST_F(realDesktop, ShowingHidingAndEnabling) {
    const windowHandle button = child(u"BUTTON", u"Pause", win::wsTabStop, ids::pause);
    ASSERT_NE(button, windowHandle{});
    EXPECT_FALSE(os.isWindowVisible(main));
    os.showWindow(main, SW_SHOW);
    // IsWindowVisible looks at the window and at all its parents. The button's own state can
    // therefore be judged only while the main window is shown.
    EXPECT_TRUE(os.isWindowVisible(main));
    EXPECT_FALSE(os.isWindowVisible(button));  // created without WS_VISIBLE

    // The result tells the state before the call, not whether the call succeeded: false for a
    // window that was hidden, true for one that was visible.
    EXPECT_FALSE(os.showWindow(button, SW_SHOW));  // was hidden
    EXPECT_TRUE(os.isWindowVisible(button));
    EXPECT_TRUE(os.showWindow(button, SW_HIDE));  // was visible
    EXPECT_FALSE(os.isWindowVisible(button));
    os.showWindow(button, SW_SHOW);
    os.showWindow(main, SW_HIDE);
    EXPECT_FALSE(os.isWindowVisible(button));  // a hidden parent hides its children

    // Here too the result is the earlier state, but with the opposite sense: true means the window
    // was disabled before.
    EXPECT_FALSE(os.enableWindow(button, false));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(nativeOf<HWND>(button)));
    EXPECT_TRUE(os.enableWindow(button, true));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(nativeOf<HWND>(button)));
}

TEST_F(realDesktop, MovingAControlPlacesItInItsParentsClientArea) {
    const windowHandle list = child(u"STATIC", u"", 0, ids::status);
    ASSERT_NE(list, windowHandle{});
    // The rectangle holds edges, not a size: 330 - 30 gives a width of 300 and 240 - 40 a height
    // of 200.
    EXPECT_TRUE(os.moveWindow(list, rect{30, 40, 330, 240}, true));
    RECT box{};
    ASSERT_TRUE(GetWindowRect(nativeOf<HWND>(list), &box));
    // GetWindowRect answers in screen coordinates. A RECT is laid out as two points, so mapping 2
    // points converts both corners to the parent's client area.
    MapWindowPoints(HWND_DESKTOP, nativeOf<HWND>(main), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ((std::vector<long>{box.left, box.top, box.right - box.left, box.bottom - box.top}),
              (std::vector<long>{30, 40, 300, 200}));
    EXPECT_FALSE(os.moveWindow(windowHandle{}, rect{0, 0, 1, 1}, true));
}

TEST_F(realDesktop, MainWindowOuterSizeGivesA690By478ClientArea) {
    rect r{0, 0, 690, 478};
    // Turns the wanted client rectangle into the outer one in place. The client origin stays at
    // 0,0, so the frame pushes the left and top edges below zero.
    os.adjustWindowRectEx(r, win::mainWindowStyle, 0, os.dpiForSystem());
    EXPECT_GT(r.Right - r.Left, 690);
    EXPECT_GT(r.Bottom - r.Top, 478);
    EXPECT_LT(r.Top, 0);  // the caption lies above the client area

    // The window takes an outer size, and the differences are needed because the left and top
    // edges are no longer 0. Measuring the client area of a real window then closes the circle.
    const windowHandle sized = topLevel(win::mainWindowStyle, r.Right - r.Left, r.Bottom - r.Top);
    ASSERT_NE(sized, windowHandle{});
    RECT client{};
    ASSERT_TRUE(GetClientRect(nativeOf<HWND>(sized), &client));
    EXPECT_EQ(client.right - client.left, 690);
    EXPECT_EQ(client.bottom - client.top, 478);
}

TEST_F(realDesktop, ForegroundWindowOfOurOwnProcess) {
    // Shown first, because a hidden window is no candidate for the foreground.
    os.showWindow(main, SW_SHOW);
    os.setForegroundWindow(main);
    const windowHandle foreground = os.foregroundWindow();
    ASSERT_NE(foreground, windowHandle{});
    EXPECT_EQ(foreground, main);
    EXPECT_EQ(os.windowProcessId(foreground), os.currentProcessId());
    EXPECT_EQ(os.currentProcessId(), GetCurrentProcessId());
    EXPECT_EQ(os.windowProcessId(windowHandle{}), 0u);  // no window, no process
    // The process in front may hand its right to the foreground on, as a second start does.
    EXPECT_TRUE(os.allowSetForegroundWindow(os.windowProcessId(foreground)));
}

TEST_F(realDesktop, TrayIconCanBeAddedAndRemoved) {
    trayIcon icon;
    icon.Window = main;
    icon.ID = 1;
    icon.Flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.Callback = messages::trayCallback;
    icon.Icon = os.loadIcon(instanceHandle{}, win::idiApplication);
    icon.Tip = u"Orvane Lumbrel by Mirt";
    ASSERT_TRUE(os.notifyIcon(NIM_ADD, icon));

    // Window and ID together identify the icon, so the other fields can keep their defaults for
    // the removal.
    trayIcon removal;
    removal.Window = main;
    removal.ID = 1;
    EXPECT_TRUE(os.notifyIcon(NIM_DELETE, removal));
}

// ShellExecuteW may hand its work to shell extensions that COM activates: the desktop has put
// its thread in a single-threaded apartment, so asking for one again finds it there.
TEST_F(realDesktop, TheThreadIsInASingleThreadedApartment) {
    const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    EXPECT_EQ(again, S_FALSE);
    // S_FALSE counts as success, and each successful CoInitializeEx needs its own CoUninitialize.
    // The refused call below added nothing and needs none.
    if (SUCCEEDED(again)) {
        CoUninitialize();
    }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
}

// An elevated tracker lets Explorer's TaskbarCreated and a second start's show request through.
TEST_F(realDesktop, MessagesFromLowerLevelsAreLetThrough) {
    const std::uint32_t taskbarCreated = os.registerWindowMessage(u"TaskbarCreated");
    // Zero means the registration failed, and would be WM_NULL if it were used as a message.
    ASSERT_NE(taskbarCreated, 0u);
    EXPECT_TRUE(os.allowMessageFromLowerLevels(main, taskbarCreated));
    EXPECT_TRUE(os.allowMessageFromLowerLevels(main, messages::showRequest));
}

TEST_F(realDesktop, SessionNotificationsAreFoundAndRegistered) {
    EXPECT_EQ(os.registerSessionNotification(main), sessionNotifications::registered);
    os.unregisterSessionNotification(main);
}

// Found in user32 at run time and asked for with the window as recipient; the handle it gives is
// given back at the end.
TEST_F(realDesktop, SuspendResumeNotificationsAreFoundRegisteredAndGivenBack) {
    const powerNotifyHandle registration = os.registerSuspendResumeNotification(main);
    // Stops here on a null handle, since there would be nothing to give back.
    ASSERT_TRUE(registration);
    EXPECT_TRUE(os.unregisterSuspendResumeNotification(registration));
}

// The record is built without calling the shell, so made-up handles will do and no window is
// needed. The tip field has 128 units: a tip of 127 fits with its nul, while one of 128 loses its
// last unit.
TEST(win32Desktop, TrayRecordHoldsTheIconFieldsAndANulTerminatedTip) {
    const struct {
        const char* label;
        std::size_t tipUnits;
        std::size_t kept;
    } cases[] = {
        {"short tip", 22, 22},
        {"tip that just fits", 127, 127},
        {"tip one unit too long", 128, 127},
        {"tip far too long", 300, 127},
    };
    for (const auto& c : cases) {
        trayIcon icon;
        icon.Window = windowHandle{0x1234};
        icon.ID = 1;
        icon.Flags = 7;
        icon.Callback = messages::trayCallback;
        icon.Icon = iconHandle{0x5678};
        icon.Tip.assign(c.tipUnits, u'x');
        const NOTIFYICONDATAW d = notifyIconData(icon);
        // The size of the complete record in a 64-bit build; the shell reads from it which fields
        // are there.
        EXPECT_EQ(d.cbSize, 976u) << c.label;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.hWnd), 0x1234u) << c.label;
        EXPECT_EQ(d.uID, 1u) << c.label;
        EXPECT_EQ(d.uFlags, 7u) << c.label;
        // 32769 is 0x8001, which is WM_APP + 1.
        EXPECT_EQ(d.uCallbackMessage, 32769u) << c.label;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.hIcon), 0x5678u) << c.label;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.szTip)), std::u16string(c.kept, u'x'))
            << c.label;
        EXPECT_EQ(d.szTip[127], L'\0') << c.label;
        EXPECT_EQ(d.dwState, 0u) << c.label;
        EXPECT_EQ(d.szInfo[0], L'\0') << c.label;
        EXPECT_EQ(d.szInfoTitle[0], L'\0') << c.label;
        EXPECT_EQ(d.uVersion, 0u) << c.label;
        EXPECT_EQ(d.hBalloonIcon, nullptr) << c.label;
    }
}

TEST(win32Desktop, ProcessImagePathOfOurOwnProcessAndOfNone) {
    win32Desktop os;
    wchar_t own[1024] = {};
    const DWORD ownLength = GetModuleFileNameW(nullptr, own, 1024);
    ASSERT_GT(ownLength, 0u);
    std::u16string exeName(reinterpret_cast<const char16_t*>(own), ownLength);
    // Keeps what follows the last separator. Without a separator, npos + 1 wraps to 0 and the
    // whole text stays.
    exeName = exeName.substr(exeName.find_last_of(u"\\/") + 1);

    const processImage ours = os.processImagePath(os.currentProcessId());
    ASSERT_EQ(ours.result, processImage::outcome::ok);
    // The subtraction on the next line would wrap around if the path were shorter than the name.
    ASSERT_GT(ours.path.size(), exeName.size());
    EXPECT_EQ(ours.path.substr(ours.path.size() - exeName.size()), exeName) << utf16ToUtf8(ours.path);
    // A nul here would mean that the path was returned with part of its buffer instead of being
    // cut to the length written.
    EXPECT_EQ(ours.path.find(u'\0'), std::u16string::npos);

    // Id 0 belongs to the system's idle process, which cannot be opened. The next line tries an id
    // that no process is expected to have.
    EXPECT_EQ(os.processImagePath(0).result, processImage::outcome::cannotOpen);
    EXPECT_EQ(os.processImagePath(0xFFFFFFF0u).result, processImage::outcome::cannotOpen);
}

TEST(win32Desktop, LastInputAndTickCount) {
    win32Desktop os;
    std::uint32_t tick = 0;
    EXPECT_TRUE(os.lastInputTick(tick));
    // Counts milliseconds: it moves by at least 10 over 20 ms. Under Wine the count is refreshed by
    // the Wine server, which may lag on a busy machine, so the check waits up to five seconds.
    const std::uint64_t before = os.tickCount64();
    Sleep(20);
    std::uint64_t after = os.tickCount64();
    for (int wait = 0; wait < 500 && after < before + 10; ++wait) {
        Sleep(10);
        after = os.tickCount64();
    }
    EXPECT_GE(after, before + 10);
    // An upper limit of one minute, far above the five seconds of waiting, catches a count that
    // jumps or runs in much finer units.
    EXPECT_LT(after, before + 60'000);
}

TEST(win32Desktop, SecondMutexOfTheSameNameReportsThatItExists) {
    win32Desktop os;
    // The process id keeps test runs that overlap from meeting in the Global namespace, which all
    // sessions share.
    const std::string name = "Global\\Mirt.Lumbrel.test." + std::to_string(GetCurrentProcessId());
    // Widening char by char is correct because the name is pure ASCII.
    const std::u16string wideName(name.begin(), name.end());
    std::uint32_t firstError = 0;
    std::uint32_t secondError = 0;
    const kernelObjectHandle first = os.createMutex(wideName, firstError);
    const kernelObjectHandle second = os.createMutex(wideName, secondError);
    // Opening an existing mutex succeeds as well, so the handle alone does not show who was first;
    // the error value does.
    ASSERT_NE(first, kernelObjectHandle{});
    ASSERT_NE(second, kernelObjectHandle{});
    EXPECT_NE(firstError, 183u);
    EXPECT_EQ(secondError, 183u);  // ERROR_ALREADY_EXISTS
    // Both handles must go, as the name lasts until the last one is closed.
    os.closeHandle(second);
    os.closeHandle(first);

    std::uint32_t afterError = 0;
    const kernelObjectHandle after = os.createMutex(wideName, afterError);
    EXPECT_NE(afterError, 183u);  // closing both handles let the name go
    os.closeHandle(after);
}

// A kernel object made with the security descriptor of `sddl`, or null.
HANDLE withSecurity(const wchar_t* sddl, const std::function<HANDLE(SECURITY_ATTRIBUTES*)>& make) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        return nullptr;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE made = make(&attributes);
    LocalFree(descriptor);
    return made;
}

TEST(win32Desktop, TheMutexIsTheUsersAloneAndATakenNameIsToldApart) {
    win32Desktop os;
    const std::string base = "Global\\Mirt.Lumbrel.test.owner." + std::to_string(GetCurrentProcessId());
    const auto wideOf = [](const std::string& name) { return std::u16string(name.begin(), name.end()); };

    // Ours: owned by this user, whose one entry in a protected DACL is the only way in.
    std::uint32_t error = 0;
    // Three owners of a name are tried in turn: this user's mutex, an object of another kind, and
    // a mutex of another account. Every part has its own suffix, so none can affect the next.
    const kernelObjectHandle ours = os.createMutex(wideOf(base + ".ours"), error);
    ASSERT_NE(ours, kernelObjectHandle{}) << error;
    EXPECT_TRUE(os.ownedByCurrentUser(ours));
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR described = nullptr;
    // The dacl pointer refers into the block returned as described, so it may be read only until
    // LocalFree below.
    ASSERT_EQ(GetSecurityInfo(reinterpret_cast<HANDLE>(ours.word()), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &described),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a null DACL would let everyone in";
    EXPECT_EQ(dacl->AceCount, 1);
    LocalFree(described);
    std::uint32_t againError = 0;
    const kernelObjectHandle again = os.createMutex(wideOf(base + ".ours"), againError);
    EXPECT_EQ(againError, 183u) << "a second instance of this user opens it";
    EXPECT_TRUE(os.ownedByCurrentUser(again)) << "and finds it its own";
    os.closeHandle(again);
    os.closeHandle(ours);

    // Another kind of object under the name.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, reinterpret_cast<const wchar_t*>(wideOf(base + ".event").c_str()));
    ASSERT_NE(event, nullptr);
    std::uint32_t eventError = 0;
    EXPECT_EQ(os.createMutex(wideOf(base + ".event"), eventError), kernelObjectHandle{});
    EXPECT_EQ(eventError, win::errorInvalidHandle);
    CloseHandle(event);

    // Another account's mutex that lets everyone in: owned by the system account here.
    const std::u16string squatted = wideOf(base + ".squatted");
    // In this notation O:SY makes the system account the owner, and the single entry grants all
    // access (GA) to everyone (WD). The mutex can therefore be opened like one's own, and the
    // owner is what tells it apart.
    const HANDLE other = withSecurity(L"O:SYD:(A;;GA;;;WD)", [&](SECURITY_ATTRIBUTES* a) {
        return CreateMutexW(a, FALSE, reinterpret_cast<const wchar_t*>(squatted.c_str()));
    });
    if (other == nullptr) {
        GTEST_SKIP() << "this system does not let a test make an object owned by another account: " << GetLastError();
    }
    std::uint32_t squattedError = 0;
    const kernelObjectHandle opened = os.createMutex(squatted, squattedError);
    ASSERT_NE(opened, kernelObjectHandle{}) << squattedError;
    // The same error as for a second instance of this user, so on its own it cannot decide the
    // case.
    EXPECT_EQ(squattedError, 183u);
    EXPECT_FALSE(os.ownedByCurrentUser(opened)) << "not taken for a second instance of this user";
    os.closeHandle(opened);
    CloseHandle(other);
}

TEST(win32Desktop, EnvironmentVariablesComeBackAsUtf8) {
    win32Desktop os;
    const struct {
        const char* label;
        std::string value;
    } cases[] = {
        {"plain path", "C:\\Users\\root\\AppData\\Local"},
        {"non-ASCII path", "C:\\Users\\J\u00fcrgen \u0141\u00f3d\u017a\\AppData \U0001F600"},
        {"longer than a first guess", std::string(5000, 'v') + "\u00e9"},
    };
    for (const auto& c : cases) {
        const std::u16string value = utf8ToUtf16(c.value);
        // Set through the wide API, so the value is stored as UTF-16 and the conversion under test
        // is the one on the way back.
        ASSERT_TRUE(SetEnvironmentVariableW(L"LUMBREL_TEST_VARIABLE", apiText(value))) << c.label;
        EXPECT_EQ(os.environmentVariable("LUMBREL_TEST_VARIABLE"), c.value) << c.label;
    }
    // A null value deletes the variable. The line below expects an empty string for a variable
    // that does not exist.
    SetEnvironmentVariableW(L"LUMBREL_TEST_VARIABLE", nullptr);
    EXPECT_EQ(os.environmentVariable("LUMBREL_TEST_VARIABLE"), "");

    const std::u16string name = utf8ToUtf16("LUMBREL_TEST_\u00c4");
    SetEnvironmentVariableW(apiText(name), L"x");
    EXPECT_EQ(os.environmentVariable("LUMBREL_TEST_\u00c4"), "x");  // the name crosses as UTF-16 too
    SetEnvironmentVariableW(apiText(name), nullptr);
}

TEST(win32Desktop, DrawingResourcesCarryTheirValues) {
    win32Desktop os;
    EXPECT_EQ(os.moduleHandle(), seamOf<instanceHandle>(GetModuleHandleW(nullptr)));
    EXPECT_NE(os.loadIcon(instanceHandle{}, win::idiApplication), iconHandle{});
    EXPECT_NE(os.loadCursor(instanceHandle{}, win::idcArrow), cursorHandle{});
    os.setProcessDpiAware();
    // 96 is the value at 100 percent scaling.
    EXPECT_GE(os.dpiForSystem(), 96u);

    const brushHandle brush = os.createSolidBrush(win::backgroundColour);
    LOGBRUSH lb{};
    // GetObjectW returns the number of bytes it wrote, so comparing it with the full size shows
    // that the whole record is valid before its fields are read.
    ASSERT_EQ(GetObjectW(nativeOf<HGDIOBJ>(brush), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, win::backgroundColour);
    DeleteObject(nativeOf<HGDIOBJ>(brush));

    // A negative height asks for the height of the characters, a positive one for that of the line
    // cell. The sign has to survive the crossing.
    const fontHandle font = os.createFont(fontSpec{-23, 700, DEFAULT_CHARSET, CLEARTYPE_QUALITY, u"Segoe UI"});
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(nativeOf<HGDIOBJ>(font), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -23);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(lf.lfFaceName)), u"Segoe UI");
    DeleteObject(nativeOf<HGDIOBJ>(font));

    // Text and background colours are attributes of the device context, so a memory context serves
    // and nothing is drawn.
    const HDC dc = CreateCompatibleDC(nullptr);
    os.setTextColor(seamOf<dcHandle>(dc), win::staticTextColour);
    os.setBkColor(seamOf<dcHandle>(dc), win::backgroundColour);
    EXPECT_EQ(GetTextColor(dc), win::staticTextColour);
    EXPECT_EQ(GetBkColor(dc), win::backgroundColour);
    DeleteDC(dc);

    const std::uint32_t taskbarCreated = os.registerWindowMessage(u"TaskbarCreated");
    EXPECT_GE(taskbarCreated, 0xC000u);  // registered messages lie in 0xC000 to 0xFFFF
    // Asking again for the same text gives the same number, which is how separate programs agree
    // on a message.
    EXPECT_EQ(os.registerWindowMessage(u"TaskbarCreated"), taskbarCreated);

    rect area;
    ASSERT_TRUE(os.workArea(area));
    EXPECT_GT(area.Right, area.Left);
    EXPECT_GT(area.Bottom, area.Top);
}

TEST(win32Desktop, PopupMenuEntriesKeepTheirIdsAndTexts) {
    win32Desktop os;
    const ownedMenu menu{nativeOf<HMENU>(os.createPopupMenu())};
    ASSERT_TRUE(menu);
    const menuHandle h = seamOf<menuHandle>(menu.get());
    os.appendMenu(h, MF_STRING, ids::openMain, u"Open Lumbrel");
    os.appendMenu(h, MF_STRING, ids::pause, u"Pause \u2713\U0001F600");
    ASSERT_EQ(GetMenuItemCount(menu.get()), 2);
    // The 0 and 1 here are positions, and the values returned are the command ids given when the
    // entries were appended.
    EXPECT_EQ(GetMenuItemID(menu.get(), 0), static_cast<UINT>(ids::openMain));
    EXPECT_EQ(GetMenuItemID(menu.get(), 1), static_cast<UINT>(ids::pause));
    wchar_t text[64] = {};
    // With MF_BYPOSITION the 1 means the second entry. Without the flag it would be taken as a
    // command id.
    GetMenuStringW(menu.get(), 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"Pause \u2713\U0001F600");

    // Kept as a plain handle, since destroyMenu is what ends it and no second owner may destroy it
    // again.
    const HMENU raw = CreatePopupMenu();
    os.destroyMenu(seamOf<menuHandle>(raw));
    EXPECT_FALSE(IsMenu(raw));
}

// Copies the name of the family into the string whose address comes in as the last parameter.
// Returning 0 ends the enumeration, so the first family is the one kept.
int CALLBACK firstFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM name) {
    *reinterpret_cast<std::u16string*>(name) = reinterpret_cast<const char16_t*>(font->lfFaceName);
    return 0;
}

TEST(platformFonts, AnInstalledFamilyIsFoundAndAnInventedOneIsNot) {
    win32Desktop os;
    // Which families a Wine prefix has depends on the fonts installed: the first one listed serves.
    LOGFONTW every{};
    // With this character set and an empty face name the enumeration covers the families of all
    // character sets.
    every.lfCharSet = DEFAULT_CHARSET;
    std::u16string installed;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &every, firstFamily, reinterpret_cast<LPARAM>(&installed), 0);
    ReleaseDC(nullptr, screen);
    // A system without any fonts leaves the name empty, and then there is no family to look for.
    if (!installed.empty()) {
        EXPECT_TRUE(os.fontFamilyInstalled(installed)) << utf16ToUtf8(installed);
    }
    EXPECT_FALSE(os.fontFamilyInstalled(u"No Such Family Zq"));
    // An empty name needs a refusal of its own: to the Windows enumeration it means every family,
    // so it would appear to be found.
    EXPECT_FALSE(os.fontFamilyInstalled(u""));
    // A face name has room for 32 units including its nul, so 40 letters cannot fit. They have to
    // be refused, not cut short or written past the field.
    EXPECT_FALSE(os.fontFamilyInstalled(std::u16string(40, u'A'))) << "longer than a face name can be";
}

}  // namespace
}  // namespace lumbrel::testing
