/*
 * Runs the whole program through runTracker on a fake desktop, clock and disk, and checks what it
 * does between its start and its end. A test first sets the desktop's answers, may hook the start
 * of the message loop to look at the live tracker or to queue messages, and afterwards reads the
 * log of calls, the boxes and the saved file. State of the tracker itself is read from inside such
 * a hook. Tests with a table of cases build a new desktop for each case, so that one run's log and
 * windows do not mix with another's, while the clock is the fixture's and runs on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "ledger/history/history_codec.h"
#include "shell/single_instance.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using win::wmKeyDown;

// A logged font's weight, character set, quality and face.
std::string fontArguments(int weight) {
    // The height is left out because callers put it in front: "createFont -15 " and this text make
    // one whole log entry.
    return std::to_string(weight) + " " + std::to_string(win::defaultCharset) + " " +
           std::to_string(win::cleartypeQuality) + " Segoe UI";
}

// Unlike shellTest, this fixture holds no tracker: runTracker makes it, and record() reaches it
// through the desktop's handler, so record() may be called only while the program runs.
class startup : public ::testing::Test {
protected:
    fakeDesktop os;
    fakeClock clock;
    testFiles files;

    // With this folder the history's path comes out as `historyFile`, which the tests write, read
    // and expect. Tests that build their own desktop copy this environment to it, since without a
    // folder the start would end with a box.
    void SetUp() override { os.environment["LOCALAPPDATA"] = "C:\\Users\\user\\AppData\\Local"; }
    int run() { return runTracker(os, clock, files); }
    // The record, while the program runs (from inside the loop).
    tracker& record() { return *dynamic_cast<tracker*>(os.handler); }
    // Gives the index of the first entry that equals `call` in full, or the log's size when there
    // is none. A caller that cares whether the call was made must compare with the size; a later
    // repeat of the same call is not seen.
    std::size_t position(std::string_view call) const {
        return static_cast<std::size_t>(std::find(os.log.begin(), os.log.end(), call) - os.log.begin());
    }
    // Runs `check` once the message loop has begun.
    void atLoopStart(std::function<void(tracker&)> check) {
        // `check` is captured by value because it runs long after this function has returned.
        // record() is likewise evaluated only inside the hook, when the handler is set.
        os.whenLoopStarts = [this, check] { check(record()); };
    }
    void post(windowHandle target, std::uint32_t message, wparam w = 0, lparam l = 0) {
        os.queue.push_back(queued(target, message, w, l));
    }
};

// The milestones are a selection: other calls may come between them. Each is looked up by its
// first occurrence, so an entry that the log repeats, such as getMessage, stands for the first
// time it was made.
TEST_F(startup, bringsTheProgramUpInOrder) {
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> milestones = {
        "environmentVariable LOCALAPPDATA",
        "createMutex " + mutexName(historyFile),
        "setProcessDpiAware",
        "dpiForSystem",
        "moduleHandle",
        "loadIcon 4194304 1",
        "loadCursor 0 " + std::to_string(win::idcArrow),
        "createSolidBrush " + std::to_string(win::backgroundColour),
        "createFont -15 " + fontArguments(win::fwNormal),
        "createFont -23 " + fontArguments(win::fwBold),
        "registerWindowMessage TaskbarCreated",
        "registerClass Mirt.OrvaneLumbrel.2",
        "adjustWindowRectEx 0 0 690 478 13565952 0 96",
        "createWindow Orvane Lumbrel by Mirt",
        "createWindow #1",
        "createWindow #7",
        "allowMessageFromLowerLevels main " + std::to_string(messages::showRequest),
        "allowMessageFromLowerLevels main " + std::to_string(os.taskbarCreatedMessage),
        "registerSessionNotification main",
        "notifyIcon " + std::to_string(win::nimAdd) + " main 1",
        "showWindow #6 " + std::to_string(win::swHide),
        "showWindow main " + std::to_string(win::swShow),
        "createWindow Lumbrel",
        "setWindowText #2 Worked today  00:00:00       Session  00:00:00       Ready",
        "setTimer main 1 1000",
        "getMessage",
        "unregisterSessionNotification main",
        "closeHandle 119",
    };
    // Presence is checked apart from order, because a missing call gets the log's size as its
    // position and would still count as later than the milestone before it.
    for (const std::string& milestone : milestones) {
        EXPECT_LT(position(milestone), os.log.size()) << milestone;
    }
    for (std::size_t i = 0; i + 1 < milestones.size(); ++i) {
        EXPECT_LT(position(milestones[i]), position(milestones[i + 1])) << milestones[i] << " before " << milestones[i + 1];
    }
    EXPECT_EQ(os.log.back(), "closeHandle 119") << "the mutex is closed last";
    // LOCALAPPDATA gave a folder, so the second choice is not even asked for.
    EXPECT_TRUE(os.calls("environmentVariable AppData").empty());
    EXPECT_TRUE(os.boxes.empty());
}

TEST_F(startup, theWindowsAreReadyWhenTheLoopBegins) {
    // These checks run inside the loop, while both windows and the tray icon still exist. The
    // Tasks view is the one in front: its label has the bullet, its list is visible and the
    // report's text is hidden.
    atLoopStart([this](tracker& w) {
        EXPECT_EQ(w.tracking().saves().historyPath(), historyFile);
        EXPECT_TRUE(w.tray().added());
        EXPECT_TRUE(os.at(w.windows().hwnd()).visible);
        EXPECT_TRUE(os.at(w.windows().mini()).visible);
        EXPECT_EQ(os.textOf(os.control(ids::miniToday)), "Today 00:00:00");
        EXPECT_EQ(os.textOf(os.control(ids::tasksView)), "\u2022 Tasks");
        EXPECT_TRUE(os.at(os.control(ids::taskList)).visible);
        EXPECT_FALSE(os.at(os.control(ids::reportText)).visible);
        EXPECT_EQ(w.windows().dpi(), 96);
        EXPECT_TRUE(w.tray().isTaskbarCreated(os.taskbarCreatedMessage));
    });
    run();
}

TEST_F(startup, theLoadedHistoryIsShown) {
    ledger saved;
    // Must succeed before Tasks[0] is used on the next line; ASSERT_TRUE leaves the test
    // otherwise.
    ASSERT_TRUE(saved.addTask("Inbox", false).ok());
    saved.start(timeline::at("08:00:00"), saved.Tasks[0], "notepad");
    // The session is saved still open, with its End at 08:20, as a program that stopped without
    // closing it would leave it. The start at 12:00 keeps those 20 minutes and counts nothing
    // after them, so the task shows 00:20:00 and not 04:00:00, and the session's own total is back
    // at zero.
    saved.Current->End = timeline::at("08:20:00");
    files.write(historyFile, encodeHistory(saved));
    clock.set("12:00:00");
    atLoopStart([this](tracker& w) {
        EXPECT_FALSE(w.tracking().ledger().Current) << "a session is never resumed";
        EXPECT_EQ(os.rowsOf(os.control(ids::taskList)), std::vector<std::string>{"Inbox   /   Daily   /   00:20:00"});
        EXPECT_EQ(os.textOf(os.control(ids::status)), "Worked today  00:20:00       Session  00:00:00       Ready");
    });
    run();
    EXPECT_TRUE(os.boxes.empty());
}

TEST_F(startup, theMainWindowAndItsClass) {
    run();
    // Has to hold before the optional is dereferenced below.
    ASSERT_TRUE(os.registeredClass);
    const windowClass& wc = *os.registeredClass;
    EXPECT_EQ(wc.Style, 3u);
    EXPECT_EQ(wc.Instance, os.module);
    EXPECT_EQ(wc.Icon, iconHandle{0x1C1});
    EXPECT_EQ(wc.SmallIcon, iconHandle{0x1C1});
    EXPECT_EQ(wc.Cursor, cursorHandle{0xC0});
    EXPECT_EQ(wc.Background, brushHandle{0xB0});
    EXPECT_NE(wc.Handler, nullptr);

    // These are the arguments the window was created with. The size and place it has on the
    // desktop are read from `shape` instead, as the DPI test does.
    const windowSpec& main = os.at(os.mainWindow()).asCreated;
    EXPECT_EQ(main.ExStyle, 0u);
    EXPECT_EQ(main.ClassName, u"Mirt.OrvaneLumbrel.2");
    EXPECT_EQ(main.Style, 0xCF0000u) << "with the sizing border and the maximise box";
    // CW_USEDEFAULT is 0x80000000, which reads as INT32_MIN in a signed 32-bit field. It must
    // reach the creation call unscaled for Windows to choose the place.
    EXPECT_EQ(main.X, INT32_MIN) << "CW_USEDEFAULT";
    EXPECT_EQ(main.Y, INT32_MIN);
    EXPECT_EQ(main.Parent, windowHandle{});
    EXPECT_EQ(main.MenuOrId, 0u);
    EXPECT_EQ(main.Instance, os.module);
}

TEST_F(startup, theDpiSizesTheWindowAndFonts) {
    const struct {
        std::uint32_t reported;
        int dpi;
        std::string adjusted;
        // The outer size is the scaled client area and the frame: 863 + 6 = 869 and 598 + 29 = 627
        // at 120.
        int width, height;  // the fake's frame adds 6 and 29
        int fontHeight, titleHeight;
    } cases[] = {
        {72, 96, "adjustWindowRectEx 0 0 690 478 13565952 0 96", 696, 507, -15, -23},
        {96, 96, "adjustWindowRectEx 0 0 690 478 13565952 0 96", 696, 507, -15, -23},
        {120, 120, "adjustWindowRectEx 0 0 863 598 13565952 0 120", 869, 627, -19, -29},
        {144, 144, "adjustWindowRectEx 0 0 1035 717 13565952 0 144", 1041, 746, -23, -35},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        desk.systemDpi = c.reported;
        // The DPI is checked from inside the run, through the live tracker; capturing by reference
        // works because runTracker returns before `desk` and `c` go out of scope.
        desk.whenLoopStarts = [&] { EXPECT_EQ(dynamic_cast<tracker*>(desk.handler)->windows().dpi(), c.dpi) << c.reported; };
        runTracker(desk, clock, files);
        EXPECT_EQ(desk.calls("adjustWindowRectEx"), std::vector<std::string>{c.adjusted}) << c.reported;
        EXPECT_EQ(desk.at(desk.mainWindow()).shape.Width, c.width) << c.reported;
        EXPECT_EQ(desk.at(desk.mainWindow()).shape.Height, c.height) << c.reported;
        // Guards the three indexed reads below.
        ASSERT_EQ(desk.fonts.size(), 3u);
        EXPECT_EQ(desk.fonts[0].Height, c.fontHeight) << c.reported;
        EXPECT_EQ(desk.fonts[1].Height, c.titleHeight) << c.reported;
        EXPECT_EQ(desk.fonts[2].Height, c.fontHeight) << c.reported << ": the report box's";
    }
}

TEST_F(startup, withoutItsOwnIconTheStockIconServes) {
    os.iconResourceLoads = false;
    run();
    // The program's own icon is asked of its module, 4194304, and the stock icon of module 0 once
    // that has failed. Two entries in the whole run also show that the window class and the tray
    // icon share one lookup, which the two handles below confirm.
    EXPECT_EQ(os.calls("loadIcon"),
              (std::vector<std::string>{"loadIcon 4194304 1", "loadIcon 0 " + std::to_string(win::idiApplication)}));
    EXPECT_EQ(os.registeredClass->Icon, iconHandle{0x1C0});
    EXPECT_EQ(os.tray.at(0).icon.Icon, iconHandle{0x1C0});
}

// Each case breaks one step of the start. Whatever the step, the program shows exactly one box
// without an owner, makes no lasting main window, does not enter the loop and leaves the history
// as it was.
TEST_F(startup, everyFailureShowsItsBoxAndEnds) {
    const struct {
        const char* label;
        std::function<void(fakeDesktop&, testFiles&)> breakIt;
        std::string message;  // the box's text starts with this
        // Tells whether the start got hold of a mutex handle. Where creation fails there is
        // nothing to close; from the moment a handle is held, each way out has to close it, also
        // when the mutex turns out to be another account's.
        bool mutexClosed;
    } cases[] = {
        {"no folder for the history",
         [](fakeDesktop& d, testFiles&) { d.environment = {{"LOCALAPPDATA", ""}, {"AppData", ""}}; },
         "Could not locate a folder for your tracking history.", false},
        {"the mutex cannot be made", [](fakeDesktop& d, testFiles&) { d.mutexFails = true; },
         "Windows could not reserve the tracking history for this app.", false},
        {"another account's mutex, closed to this user",
         [](fakeDesktop& d, testFiles&) {
             d.mutexFails = true;
             d.mutexLastError = win::errorAccessDenied;
         },
         squattedByAnotherAccount(mutexName(historyFile)), false},
        {"another account's mutex, open to this user",
         [](fakeDesktop& d, testFiles&) {
             d.mutexLastError = win::errorAlreadyExists;
             // Creation succeeds here and gives a handle, so the owner alone tells this mutex from
             // one held by the user's own first instance, which would end the start without a box.
             d.mutexOwnedByAnotherAccount = true;
         },
         squattedByAnotherAccount(mutexName(historyFile)), true},
        {"an object of another kind under the mutex's name",
         [](fakeDesktop& d, testFiles&) {
             d.mutexFails = true;
             d.mutexLastError = win::errorInvalidHandle;
         },
         squattedByAnotherObject(mutexName(historyFile)), false},
        {"the history's folder cannot be reached",
         [](fakeDesktop& d, testFiles&) { d.environment = {{"LOCALAPPDATA", "E:\\Profiles\\user\\AppData\\Local"}}; },
         "Could not open your tracking history. The file was preserved.\n\n"
         "E:\\Profiles\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json\n\n"
         "the folder E:\\Profiles\\user\\AppData\\Local cannot be reached: open ",
         true},
        {"an unknown history version", [](fakeDesktop&, testFiles& f) { f.write(historyFile, "{\"Version\":2}\n"); },
         std::string("Could not open your tracking history. The file was preserved.\n\n") + historyFile +
             "\n\nunrecognized history file version",
         true},
        {"the class cannot be registered", [](fakeDesktop& d, testFiles&) { d.classRegisters = false; },
         "Could not register the Lumbrel window.", true},
        {"the main window cannot be made",
         [](fakeDesktop& d, testFiles&) { d.refuseWindow = [](const windowSpec& s) { return !s.Parent; }; },
         "Could not open the Lumbrel window.", true},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        testFiles disk;
        desk.environment = os.environment;
        // Comes after the environment is copied, because some cases replace the environment and
        // the copy would undo that.
        c.breakIt(desk, disk);
        // An absent file counts as empty text, both here and in the comparison after the run, so
        // the same check serves the cases with a history file and those without one.
        const std::string historyBefore = disk.exists(historyFile) ? disk.read(historyFile) : "";
        // A start that fails and has told the user returns 0. A fault in a running handler is what
        // gives a non-zero result.
        EXPECT_EQ(runTracker(desk, clock, disk), 0) << c.label;
        ASSERT_EQ(desk.boxes.size(), 1u) << c.label;
        EXPECT_TRUE(desk.boxes[0].text.starts_with(c.message)) << c.label << ": " << desk.boxes[0].text;
        // No window exists that could own the box, so it must be shown with a null owner.
        EXPECT_EQ(desk.boxes[0].owner, windowHandle{}) << c.label;
        EXPECT_EQ(desk.boxes[0].flags, win::mbIconError) << c.label;
        EXPECT_EQ(desk.boxes[0].caption, "Orvane Lumbrel by Mirt") << c.label;
        EXPECT_EQ(desk.calls("closeHandle").size(), c.mutexClosed ? 1u : 0u) << c.label;
        if (c.mutexClosed) {
            EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label << ": closed after the box";
        }
        EXPECT_EQ(desk.mainWindow(), windowHandle{}) << c.label;
        EXPECT_TRUE(desk.calls("getMessage").empty()) << c.label;
        EXPECT_EQ(disk.exists(historyFile) ? disk.read(historyFile) : "", historyBefore) << c.label << ": file untouched";
        EXPECT_FALSE(disk.exists("E:\\")) << c.label << ": nothing made";
    }
}

TEST_F(startup, theHistoryMayLiveUnderAppData) {
    // A LOCALAPPDATA that is set but empty counts as missing, so the path is built from AppData
    // instead. With both of them empty the start fails, as the first case of the failure table
    // shows.
    os.environment = {{"LOCALAPPDATA", ""}, {"AppData", "C:\\Users\\user\\AppData\\Roaming"}};
    atLoopStart([](tracker& w) { EXPECT_EQ(w.tracking().saves().historyPath(), "C:\\Users\\user\\AppData\\Roaming\\Mirt\\Orvane Lumbrel\\history.json"); });
    run();
    EXPECT_TRUE(os.boxes.empty());
}

// The already-exists answer makes this start the second one. It checks that the mutex belongs to
// the same user, looks for the first instance's window, asks it to show itself and ends, with no
// window, no box and a result of 0.
TEST_F(startup, aSecondInstancePostsAShowRequestAndEndsSilently) {
    // The first instance may come to the front only when this one, which the user just started,
    // allows it before asking.
    const struct {
        const char* label;
        // The log writes a window it has no name for as h and its decimal value, so 0x5150 appears
        // as h20816. The process id 5150 is a separate, decimal number.
        std::uintptr_t firstInstance;
        std::uint32_t itsProcess;
        std::vector<std::string> calls;
    } cases[] = {
        {"the first instance's window is found",
         0x5150,
         5150,
         {"findWindow Mirt.OrvaneLumbrel.2", "allowSetForegroundWindow 5150",
          "postMessage h20816 " + std::to_string(messages::showRequest) + " 0 0"}},
        {"its process cannot be told",
         0x5150,
         0,
         {"findWindow Mirt.OrvaneLumbrel.2", "postMessage h20816 " + std::to_string(messages::showRequest) + " 0 0"}},
        {"no window of the class yet", 0, 0, {"findWindow Mirt.OrvaneLumbrel.2"}},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        desk.mutexLastError = win::errorAlreadyExists;
        desk.otherInstanceWindow = windowHandle{c.firstInstance};
        // A process of 0 leaves the map without an entry, which is how this case says that the
        // window's process cannot be told. The permission call is then skipped, but the show
        // request is still posted.
        if (c.itsProcess != 0) {
            desk.windowPids[desk.otherInstanceWindow] = c.itsProcess;
        }
        // Text that is not a history makes a start that reads it show a box, so the empty list of
        // boxes below proves that a second instance leaves the file unread.
        files.write(historyFile, "not read by a second instance");
        EXPECT_EQ(runTracker(desk, clock, files), 0) << c.label;
        EXPECT_EQ(desk.calls("ownedByCurrentUser"), std::vector<std::string>{"ownedByCurrentUser 119"})
            << c.label << ": the mutex found is this user's own";
        EXPECT_EQ(desk.calls({"findWindow", "allowSetForegroundWindow", "postMessage"}), c.calls) << c.label;
        EXPECT_TRUE(desk.boxes.empty()) << c.label;
        EXPECT_TRUE(desk.windows.empty()) << c.label;
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label;
    }
}

TEST_F(startup, theMutexIsNamedByTheLowercasedPathsDigest) {
    EXPECT_EQ(mutexName("C:\\Users\\User\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json"),
              "Global\\Mirt.Lumbrel.f7992caed4eaf1e8e611de99cc2237b417b2f5a6cc1b98d227ad4cdcb6fa43a8");
    EXPECT_EQ(mutexName("c:\\USERS\\user\\appdata\\LOCAL\\mirt\\orvane lumbrel\\HISTORY.JSON"),
              mutexName("C:\\Users\\User\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json"));
    // The bytes C3 84 are a capital A with diaeresis in UTF-8. The expected digest holds only if
    // lowercasing works on characters and not on ASCII bytes alone.
    EXPECT_EQ(mutexName("C:\\Users\\\xC3\x84NNE\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json"),
              "Global\\Mirt.Lumbrel.0a09dd0939815635a5c08aa3b63158346e71e3976c57cd5634d55614a785b1ff")
        << "non-ASCII letters are lowercased too";
}

// Lowercasing is for the mutex name and must not leak into the stored path. Each run therefore
// checks inside the loop that the history's path starts with the base exactly as spelled, and the
// names are compared once both runs are over.
TEST_F(startup, pathsDifferingInCaseShareTheMutexButKeepTheirSpelling) {
    std::vector<std::string> names;
    for (const char* base : {"C:\\Users\\User\\AppData\\Local", "c:\\users\\USER\\appdata\\local"}) {
        fakeDesktop desk;
        desk.environment["LOCALAPPDATA"] = base;
        desk.whenLoopStarts = [&] {
            EXPECT_TRUE(dynamic_cast<tracker*>(desk.handler)->tracking().saves().historyPath().starts_with(base)) << "stored unchanged";
        };
        runTracker(desk, clock, files);
        // The entry includes the mutex's name, so comparing entries compares names; at(0) throws
        // if no mutex was asked for.
        names.push_back(desk.calls("createMutex").at(0));
    }
    EXPECT_EQ(names[0], names[1]);
}

TEST_F(startup, sessionNoticesAreOptional) {
    const struct {
        const char* label;
        sessionNotifications answer;
        // Only a registration that succeeded may be undone. A refusal, or a system without the
        // library, leaves nothing to give back and must not stop the start.
        bool unregisters;
    } cases[] = {
        {"registered", sessionNotifications::registered, true},
        {"the call refused", sessionNotifications::refused, false},
        {"wtsapi32 missing", sessionNotifications::unavailable, false},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        desk.sessionAnswer = c.answer;
        runTracker(desk, clock, files);
        EXPECT_EQ(desk.calls("unregisterSessionNotification").size(), c.unregisters ? 1u : 0u) << c.label;
        EXPECT_EQ(desk.calls("setTimer").size(), 1u) << c.label << ": start-up goes on";
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label;
    }
}

// Suspend and resume notices are asked for once the main window has its controls, before the
// first tick, and given back when the loop has ended, before the mutex is closed; a system without
// the call (before Windows 8) starts as before.
TEST_F(startup, suspendResumeNoticesAreAskedForWithTheWindowAndGivenBackBeforeTheMutex) {
    const struct {
        const char* label;
        powerNotifyHandle answer;
    } cases[] = {
        {"given", powerNotifyHandle{0x5E5}},
        {"no such call", powerNotifyHandle{}},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        desk.suspendResumeAnswer = c.answer;
        runTracker(desk, clock, files);
        std::vector<std::string> milestones = {"createWindow #7", "registerSuspendResumeNotification main",
                                               "setTimer main 1 1000", "getMessage"};
        // The registration is attempted in both cases and so is always a milestone. The giving
        // back is expected only for a handle that is not null, and goes in between getMessage and
        // closeHandle so that the order check covers it too.
        if (c.answer) {
            milestones.push_back("unregisterSuspendResumeNotification " + std::to_string(c.answer.word()));
        }
        milestones.push_back("closeHandle 119");
        // Does for this case's desktop what position() does for the fixture's, with the log's size
        // again meaning that the entry is missing.
        const auto at = [&](const std::string& entry) {
            return std::find(desk.log.begin(), desk.log.end(), entry) - desk.log.begin();
        };
        for (const std::string& milestone : milestones) {
            EXPECT_LT(at(milestone), static_cast<std::ptrdiff_t>(desk.log.size())) << c.label << ": " << milestone;
        }
        for (std::size_t i = 0; i + 1 < milestones.size(); ++i) {
            EXPECT_LT(at(milestones[i]), at(milestones[i + 1])) << c.label << ": " << milestones[i] << " before " << milestones[i + 1];
        }
        EXPECT_EQ(desk.calls("unregisterSuspendResumeNotification").size(), c.answer ? 1u : 0u) << c.label;
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label;
        EXPECT_TRUE(desk.boxes.empty()) << c.label;
    }
}

TEST_F(startup, theLoopDispatchesUntilQuitOrError) {
    const struct {
        const char* label;
        // What getMessage answers once the queue is empty. GetMessageW has three kinds of result:
        // above zero for a message, 0 for WM_QUIT and -1 for an error, so a loop that merely tests
        // for non-zero would spin for ever on the second case.
        int end;
    } cases[] = {
        {"WM_QUIT", 0},
        {"GetMessageW fails", -1},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        desk.endOfQueue = c.end;
        desk.whenLoopStarts = [&] {
            // Messages are queued from the hook because the main window they are addressed to does
            // not exist before the run.
            desk.queue.push_back(queued(desk.mainWindow(), wmKeyDown, 9, 0));
            desk.queue.push_back(queued(desk.mainWindow(), wmTimer, 1, 0));
        };
        EXPECT_EQ(runTracker(desk, clock, files), 0) << c.label;
        EXPECT_EQ(desk.calls("translateAndDispatch"),
                  (std::vector<std::string>{"translateAndDispatch main " + std::to_string(wmKeyDown),
                                            "translateAndDispatch main " + std::to_string(wmTimer)}))
            << c.label;
        // Two calls return the queued messages and the third returns the end. A fourth would mean
        // that the loop went on after WM_QUIT or the error.
        EXPECT_EQ(desk.calls("getMessage").size(), 3u) << c.label;
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label;
    }
}

TEST_F(startup, dialogKeysActInTheWindowTheyAreFor) {
    // The mini timer is on screen the whole run; keys for the main window's controls still move
    // and act there.
    const struct {
        const char* label;
        // A function and not a handle, since the controls come into being during the run; it is
        // called once the loop has begun.
        std::function<windowHandle(fakeDesktop&)> target;
        bool miniHidden;
        std::vector<std::string> dialogCalls;
        // A key that the dialog handling takes must not be dispatched as well, or it would act
        // twice. A message for a foreign window or for none is not offered to that handling and
        // goes straight to dispatch.
        bool dispatched;
    } cases[] = {
        {"a control of the main window, the mini timer visible",
         [](fakeDesktop& d) { return d.control(ids::pause); }, false, {"isDialogMessage main 256"}, false},
        {"the main window itself", [](fakeDesktop& d) { return d.mainWindow(); }, false, {"isDialogMessage main 256"},
         false},
        {"a control of the mini timer", [](fakeDesktop& d) { return d.control(ids::miniStop); }, false,
         {"isDialogMessage mini 256"}, false},
        {"a control of the main window, the mini timer hidden",
         [](fakeDesktop& d) { return d.control(ids::taskName); }, true, {"isDialogMessage main 256"}, false},
        {"a window that is not the tracker's", [](fakeDesktop&) { return windowHandle{0x7777}; }, false, {}, true},
        {"no window", [](fakeDesktop&) { return windowHandle{}; }, false, {}, true},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        desk.environment = os.environment;
        // Makes the fake's isDialogMessage take key presses as handled. What the test then looks
        // at is which top-level window, main or mini, the loop passes to it for the key's target.
        desk.dialogMessages = {wmKeyDown};
        desk.whenLoopStarts = [&] {
            if (c.miniHidden) {
                desk.showWindow(desk.miniWindow(), 0);
            }
            desk.queue.push_back(queued(c.target(desk), wmKeyDown, 9, 0));  // Tab
        };
        runTracker(desk, clock, files);
        EXPECT_EQ(desk.calls("isDialogMessage"), c.dialogCalls) << c.label;
        EXPECT_EQ(desk.calls("translateAndDispatch").size(), c.dispatched ? 1u : 0u) << c.label;
    }
}

TEST_F(startup, enterPressesTheFocusedButtonOrAddsTheNamedTask) {
    constexpr wparam enter = 13;
    const struct {
        const char* label;
        int focus;
        bool miniHidden;
        bool sessionOpen;
        std::size_t tasks;
    } cases[] = {
        {"Start General in the main window, the mini timer visible", ids::startGeneral, false, true, 0},
        {"Start in the mini timer", ids::miniStart, false, true, 0},
        {"the name field adds the task", ids::taskName, false, false, 1},
        {"the Weekly check box presses nothing", ids::weekly, false, false, 0},
        {"Start General, the mini timer hidden", ids::startGeneral, true, true, 0},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        // Each case has its own disk. With a shared one, the task added by the name-field case
        // would be loaded again by the next case, which expects none.
        testFiles disk;
        desk.environment = os.environment;
        desk.dialogMessages = {wmKeyDown};
        bool sessionOpen = false;
        std::size_t tasks = 0;
        desk.whenLoopStarts = [&] {
            if (c.miniHidden) {
                desk.showWindow(desk.miniWindow(), 0);
            }
            // The name is typed in each case, not just in the one that adds it. A task count of 0
            // therefore shows that Enter on a button or the check box leaves the waiting name
            // alone.
            desk.type(desk.control(ids::taskName), u"Inbox");
            desk.focused = desk.control(c.focus);
            desk.queue.push_back(queued(desk.focused, wmKeyDown, enter, 0));
            // The timer message is there to be dispatched after Enter, which gives the hook below
            // a moment to look at the result.
            desk.queue.push_back(queued(desk.mainWindow(), wmTimer, 1, 0));
        };
        // Runs before each dispatch and overwrites both values, so what remains is the state just
        // before the timer message is handled: after Enter has taken effect and while the tracker
        // is still alive.
        desk.beforeDispatch = [&](const winMessage&) {
            const tracker& running = *dynamic_cast<tracker*>(desk.handler);
            sessionOpen = running.tracking().ledger().Current.has_value();
            tasks = running.tracking().ledger().Tasks.size();
        };
        runTracker(desk, clock, disk);
        EXPECT_EQ(sessionOpen, c.sessionOpen) << c.label;
        EXPECT_EQ(tasks, c.tasks) << c.label;
    }
}

// Start General, a tick and Quit go through the queue as a user's commands would. Quitting has to
// close the open session into the history and save it before the windows are destroyed and the
// mutex is released.
TEST_F(startup, quittingThroughTheLoopSavesAndReleasesInOrder) {
    atLoopStart([this](tracker& w) {
        post(w.windows().hwnd(), wmCommand, ids::startGeneral);
        post(w.windows().hwnd(), wmTimer, 1);
        post(w.windows().mini(), wmCommand, ids::quit);
    });
    // Each message arrives a second after the one before it, so the session started by the first
    // message has lasted two seconds when the third one quits.
    os.beforeDispatch = [this](const winMessage&) { clock.advance(std::chrono::seconds(1)); };
    run();
    const std::string saved = files.read(historyFile);
    EXPECT_NE(saved.find("\"Current\":null"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Kind\":\"Active\""), std::string::npos) << saved;
    // Asking for several names at once keeps the log's order between them, which makes this one
    // list a check of the whole shutdown sequence.
    std::vector<std::string> ending = os.calls(
        {"notifyIcon", "destroyWindow", "postQuitMessage", "unregisterSessionNotification", "closeHandle"});
    // The icon's changes of state while the session ran are not what this checks.
    std::erase(ending, "notifyIcon " + std::to_string(win::nimModify) + " main 1");
    // The session notices are given back while the main window still exists.
    EXPECT_EQ(ending, (std::vector<std::string>{"notifyIcon " + std::to_string(win::nimAdd) + " main 1",
                                                "notifyIcon " + std::to_string(win::nimDelete) + " main 1",
                                                "unregisterSessionNotification main", "destroyWindow mini",
                                                "destroyWindow main", "postQuitMessage 0", "closeHandle 119"}));
}

TEST_F(startup, theWindowsBrushAndFontsAreGivenBackBeforeTheMutex) {
    // The fonts are deleted once the loop is over. The brush belongs to the window class once it
    // is registered, and goes when the class is unregistered, which Windows allows only once its
    // windows are gone: after a fault they are left, and the class and brush go with the process.
    const std::string fonts = "deleteObject 243,deleteObject 242,deleteObject 241,";
    const std::string unregister = "unregisterClass Mirt.OrvaneLumbrel.2 4194304,";
    const struct {
        const char* label;
        // Quitting and faulting need the main window and so are arranged from the hook. Refusing
        // the class must be in place before runTracker is called, as registration comes before the
        // loop.
        bool inTheLoop;  // `arrange` runs once the loop has begun, else before the start
        std::function<void(fakeDesktop&)> arrange;
        std::string ending;  // the deletions, the unregistration and the mutex, in order
        // The objects still alive at the end. 0xB0 is the brush, which the log writes as 176: it
        // remains after a fault, and is deleted directly when the class was refused and so never
        // took it over.
        std::set<std::uintptr_t> left;
    } cases[] = {
        {"quit", true, [](fakeDesktop& d) { d.queue.push_back(queued(d.mainWindow(), wmCommand, ids::quit)); },
         fonts + unregister + "closeHandle 119", {}},
        {"a fault", true,
         [](fakeDesktop& d) {
             d.queue.push_back(queued(d.mainWindow(), wmTimer, 1));
             // Throwing before the dispatch stands for a handler that throws, and leaves the
             // windows undestroyed.
             d.beforeDispatch = [](const winMessage&) { throw std::runtime_error("handler failed"); };
         },
         fonts + unregister + "closeHandle 119", {0xB0}},
        {"the class refused", false, [](fakeDesktop& d) { d.classRegisters = false; },
         fonts + "deleteObject 176,closeHandle 119", {}},
    };
    for (const auto& c : cases) {
        fakeDesktop desk;
        testFiles disk;
        desk.environment = os.environment;
        if (c.inTheLoop) {
            desk.whenLoopStarts = [&] { c.arrange(desk); };
        } else {
            c.arrange(desk);
        }
        runTracker(desk, clock, disk);
        std::string ending;
        for (const std::string& call : desk.calls({"deleteObject", "unregisterClass", "closeHandle"})) {
            ending += (ending.empty() ? "" : ",") + call;
        }
        EXPECT_EQ(ending, c.ending) << c.label;
        EXPECT_EQ(desk.gdiObjects, c.left) << c.label;
        // After a fault the log does show the unregisterClass call, yet it has no effect because
        // the windows still exist, so the flag must stay false. With the class refused nothing is
        // left over either, but there was no class to unregister.
        EXPECT_EQ(desk.classUnregistered, c.left.empty() && desk.registeredClass.has_value()) << c.label;
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << c.label << ": the mutex is closed last";
    }
}

TEST_F(startup, aFaultInAHandlerSavesTellsTheUserAndEndsNonZero) {
    // Start General, a tick, then a message whose handling throws. The program closes the
    // open span, saves, takes the icon away, says why it ends, and only then lets the mutex go.
    const std::string ends = "Orvane Lumbrel by Mirt ran into an unexpected error and has to close. ";
    const struct {
        const char* label;
        bool saveFails;
        std::vector<std::string> boxes;
    } cases[] = {
        {"the save works", false, {ends + "Your tracking history was saved.\n\nhandler failed"}},
        {"the save fails",
         true,
         {"Could not save your tracking history. Keep the app open and retry.\n\nAccess is denied.",
          ends + "The last changes could not be saved.\n\nhandler failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fakeDesktop desk;
        testFiles disk;
        desk.environment = os.environment;
        // Set once the loop begins and used again while the boxes are open. The tracker must
        // therefore outlive the last box, which the program shows after the fault.
        tracker* running = nullptr;
        desk.whenLoopStarts = [&] {
            running = dynamic_cast<tracker*>(desk.handler);
            desk.queue.push_back(queued(desk.mainWindow(), wmCommand, ids::startGeneral));
            desk.queue.push_back(queued(desk.mainWindow(), wmTimer, 1));
            desk.queue.push_back(queued(desk.mainWindow(), wmTimer, 1));
        };
        int dispatched = 0;
        desk.beforeDispatch = [&](const winMessage&) {
            clock.advance(std::chrono::seconds(1));
            // The first dispatch is Start General, the second a tick, and the third throws before
            // its tick is handled.
            if (++dispatched == 3) {
                if (c.saveFails) {
                    // Set only now, so the save made earlier in the run has succeeded and the file
                    // holds a session that is still open. The closing save is the one that fails.
                    disk.replaceFails = error{"Access is denied."};
                }
                throw std::runtime_error("handler failed");
            }
        };
        // Counts the reads of the last input made while a box is open. A tick that still took
        // samples would add to it, so 0 shows that the tracker ignores its timer after the fault.
        std::size_t samplesInBoxes = 0;
        desk.whileBoxOpen = [&](const messageBoxCall&) {
            // Ticks and a close inside the boxes run nothing of the broken program.
            const std::size_t before = desk.calls("lastInputTick").size();
            running->windowProc(running->windows().hwnd(), wmTimer, 1, 0);
            // A message box runs its own message loop, so the user can still try to close the main
            // window behind it. The request is answered with 0 and must not destroy anything.
            EXPECT_EQ(running->windowProc(running->windows().hwnd(), win::wmClose, 0, 0), 0);
            samplesInBoxes += desk.calls("lastInputTick").size() - before;
        };

        EXPECT_NE(runTracker(desk, clock, disk), 0);
        std::vector<std::string> told;
        for (const messageBoxCall& box : desk.boxes) {
            told.push_back(box.text);
            EXPECT_EQ(box.flags, win::mbIconError);
        }
        EXPECT_EQ(told, c.boxes);
        EXPECT_EQ(samplesInBoxes, 0u);
        EXPECT_TRUE(desk.at(desk.mainWindow()).visible) << "nothing was collapsed or destroyed";
        EXPECT_FALSE(desk.at(desk.mainWindow()).destroyed);
        const std::vector<std::string> ending = desk.calls({"notifyIcon", "messageBox", "closeHandle"});
        // The indexes below count back from the end in unsigned arithmetic, so fewer than three
        // entries would wrap around.
        ASSERT_GE(ending.size(), 3u);
        // The last three entries are the icon's removal, the final box and the mutex. When the
        // save fails, its own box comes earlier, before the icon goes.
        EXPECT_EQ(ending[ending.size() - 3], "notifyIcon " + std::to_string(win::nimDelete) + " main 1")
            << "the icon goes before the last box";
        EXPECT_TRUE(
            ending[ending.size() - 2].starts_with("messageBox 0 " + std::to_string(win::mbIconError) + " " + ends));
        EXPECT_EQ(desk.log.back(), "closeHandle 119") << "the mutex is let go last";
        const std::string saved = disk.read(historyFile);
        // A failed save must leave the earlier file whole: its session is still open there,
        // whereas a save that works stores the closed span and no current session.
        if (c.saveFails) {
            EXPECT_NE(saved.find("\"Current\":{"), std::string::npos) << "the last good save stays: " << saved;
        } else {
            EXPECT_NE(saved.find("\"Current\":null"), std::string::npos) << saved;
            EXPECT_NE(saved.find("\"Kind\":\"Active\""), std::string::npos) << saved;
        }
    }
}

TEST_F(startup, aShowRequestRestoresTheFirstInstance) {
    atLoopStart([this](tracker& w) {
        // The window is hidden first, so finding it visible after the run proves that the request
        // was handled. It is posted to the mini timer and still brings back the main window.
        os.showWindow(w.windows().hwnd(), win::swHide);
        post(w.windows().mini(), messages::showRequest);
    });
    run();
    EXPECT_TRUE(os.at(os.mainWindow()).visible);
}

}  // namespace
}  // namespace lumbrel::testing

namespace lumbrel::testing {
namespace {

// A save cut off by a crash leaves its temporary file; the next start removes it once it holds
// the lock and has read the history, and touches nothing else. A start that cannot read the
// history, or a second instance, leaves the folder as it is.
TEST_F(startup, leftoversOfCutSavesAreRemovedOnceTheLockIsHeld) {
    // This file is made two hours old and the other one is as new as the clock, so age is what
    // separates the one to remove from the one to keep.
    const std::string leftover = std::string(historyFolder) + "\\.history-1234.tmp";
    const std::string young = std::string(historyFolder) + "\\.history-99.tmp";
    // Puts the three files back as they were before each start. An ASSERT inside the lambda leaves
    // only the lambda, not the test.
    const auto prepare = [&](const std::string& history) {
        files.write(historyFile, history);
        files.write(leftover, "{\"Version\":1,");
        files.write(young, "{\"Version\":1,");
        // The age is set on the real file behind the path, since the times listed for the folder
        // are those of the host's file system.
        const auto old = std::filesystem::last_write_time(files.hostPath(leftover)) - std::chrono::hours(2);
        std::filesystem::last_write_time(files.hostPath(leftover), old);
        const auto listed = files.filesWithTimes(historyFolder);
        ASSERT_TRUE(listed);
        // The clock reads the time the young file was written.
        for (const folderFile& f : listed.value()) {
            if (f.name == ".history-99.tmp") {
                clock.current = f.lastWrite;
                // The assignment above replaces the whole instant, this flag included, so it is
                // set again for the clock to go on reading as one with a monotonic part.
                clock.current.hasMono = true;
            }
        }
    };
    prepare("{\"Version\":1}");
    atLoopStart([&](tracker&) { EXPECT_FALSE(files.exists(leftover)) << "removed before the loop"; });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(files.exists(leftover));
    EXPECT_TRUE(files.exists(young));
    EXPECT_TRUE(files.exists(historyFile));

    // The hook expects the leftover to be gone, which holds for the first start alone; in the two
    // that follow it has to stay.
    os.whenLoopStarts = nullptr;
    prepare("damaged");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(files.exists(leftover)) << "the history could not be read";

    os.mutexLastError = win::errorAlreadyExists;
    // Makes the history readable again, so that the lock held elsewhere is the one reason left for
    // keeping the leftover.
    prepare("{\"Version\":1}");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(files.exists(leftover)) << "another instance holds the lock";
}

}  // namespace
}  // namespace lumbrel::testing
