// Starting the tracker: a fresh start, a second start on the same history, a damaged history.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/process.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/system_dpi.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

// The program scales every length given in 96-DPI units to the system DPI.
int px(int length) {
    return (length * static_cast<int>(GetDpiForSystem()) + 48) / 96;
}

TEST(Startup, ShowsBothWindowsReadyOnAFreshHistory) {
    tracker app(L"fresh");
    ASSERT_TRUE(app.start());

    EXPECT_TRUE(IsWindowVisible(app.main()));
    EXPECT_TRUE(IsWindowVisible(app.mini()));
    EXPECT_EQ(app.text(ids::title), "Orvane Lumbrel by Mirt");
    EXPECT_EQ(app.text(ids::status), "Worked today  00:00:00       Session  00:00:00       Ready");
    EXPECT_EQ(app.text(ids::footer), "Local history / Idle after 5 minutes");
    EXPECT_EQ(app.text(ids::miniSession), "00:00:00");
    EXPECT_EQ(app.text(ids::miniToday), "Today 00:00:00");

    struct buttonState {
        int id;
        const char* text;
        bool enabled;
    };
    for (const buttonState& button : {
             buttonState{ids::startGeneral, "Start General", true},
             buttonState{ids::pause, "Pause", false},
             buttonState{ids::stop, "Stop", false},
             buttonState{ids::startTask, "Start Task", true},
             buttonState{ids::miniStart, "Start", true},
             buttonState{ids::miniStop, "Stop", false},
             buttonState{ids::miniOpen, "Open", true},
             buttonState{ids::tasksView, "• Tasks", true},
             buttonState{ids::hoursView, "Hours", true},
             buttonState{ids::appUsageView, "App Usage", true},
             buttonState{ids::activityView, "Activity", true},
         }) {
        SCOPED_TRACE(button.text);
        EXPECT_EQ(app.text(button.id), button.text);
        EXPECT_EQ(IsWindowEnabled(app.control(button.id)) != FALSE, button.enabled);
    }

    // The Tasks view shows its own group only; the report group lies under it, hidden.
    for (int id : {ids::taskList, ids::taskName, ids::weekly, ids::addTask, ids::deleteTask, ids::startTask}) {
        EXPECT_TRUE(IsWindowVisible(app.control(id))) << "control " << id;
    }
    for (int id : {ids::periodList, ids::previous, ids::next, ids::refresh, ids::exportCsv, ids::reportText}) {
        EXPECT_FALSE(IsWindowVisible(app.control(id))) << "control " << id;
    }
    EXPECT_EQ(listRows(app.control(ids::taskList)),
              std::vector<std::string>{"No recurring tasks. Add one below or start General tracking."});
    EXPECT_EQ(selectedRow(app.control(ids::taskList)), LB_ERR);
    EXPECT_EQ(comboSelection(app.control(ids::periodList)), 0);

    RECT client{};
    GetClientRect(app.main(), &client);
    EXPECT_EQ(client.right, px(690));
    EXPECT_EQ(client.bottom, px(478));

    // The mini timer: a topmost tool window near the top right corner of the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT mini{};
    GetWindowRect(app.mini(), &mini);
    EXPECT_EQ(mini.left, work.right - px(145));
    EXPECT_EQ(mini.top, work.top + px(48));
    EXPECT_EQ(mini.right - mini.left, px(126));
    EXPECT_EQ(mini.bottom - mini.top, px(176));
    const LONG_PTR extended = GetWindowLongPtrW(app.mini(), GWL_EXSTYLE);
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);

    // Loading a missing history creates nothing.
    EXPECT_FALSE(std::filesystem::exists(app.historyPath()));
}

// At 120 DPI every length scales by 1.25, rounded: the client area is 863 by 598 and the mini
// timer 158 by 220 at 181 from the work area's right and 60 below its top.
TEST(Startup, ScalesEveryLengthToTheSystemDpi) {
    const systemDpi dpi(120);
    ASSERT_TRUE(dpi.ok());
    tracker app(L"dpi120");
    ASSERT_TRUE(app.start());

    // This process stays DPI-aware so that it reads the program's windows in real pixels.
    SetProcessDPIAware();
    RECT client{};
    GetClientRect(app.main(), &client);
    EXPECT_EQ(client.right, 863);
    EXPECT_EQ(client.bottom, 598);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT mini{};
    GetWindowRect(app.mini(), &mini);
    EXPECT_EQ(mini.right - mini.left, 158);
    EXPECT_EQ(mini.bottom - mini.top, 220);
    EXPECT_EQ(mini.left, work.right - 181);
    EXPECT_EQ(mini.top, work.top + 60);
}

TEST(Startup, SecondStartShowsTheFirstAndEndsSilently) {
    tracker app(L"second");
    ASSERT_TRUE(app.start());
    app.click(ids::collapse);
    ASSERT_TRUE(waitForVisible(app.main(), false));

    lumbrel::result<process> second = app.startAnother();
    ASSERT_TRUE(second) << second.err().text;
    // A message box would wait for an answer, so ending on its own means it showed none.
    EXPECT_EQ(waitForExit(second.value(), 20s), DWORD{0});

    EXPECT_TRUE(waitForVisible(app.main(), true)) << "the first instance did not answer the show request";
    EXPECT_TRUE(IsWindowVisible(app.mini()));
    EXPECT_TRUE(isRunning(app.running()));
}

// A save cut off by a crash left its temporary file beside the history; the next start removes
// it when it is more than an hour old, and nothing else.
TEST(Startup, LeftoversOfCutSavesAreRemoved) {
    tracker app(L"leftovers");
    const std::filesystem::path folder = app.historyPath().parent_path();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeBytes(app.historyPath(), R"({"Version":1})").ok());
    const std::filesystem::path old = folder / L".history-3141592653.tmp";
    const std::filesystem::path young = folder / L".history-27.tmp";
    const std::filesystem::path other = folder / L"notes.tmp";
    for (const auto& p : {old, young, other}) {
        ASSERT_TRUE(writeBytes(p, R"({"Version":1,"Tasks":[)").ok());
    }
    std::filesystem::last_write_time(old, std::filesystem::last_write_time(old) - std::chrono::hours(3));
    std::filesystem::last_write_time(other, std::filesystem::last_write_time(other) - std::chrono::hours(3));
    ASSERT_TRUE(app.start());
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young)) << "a save might still be writing it";
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(app.historyPath()));
}

TEST(Startup, DamagedHistoryIsReportedAndLeftAsItWas) {
    const std::string unreadable = "Could not open your tracking history. The file was preserved.";
    const std::string damaged = "Your tracking history is damaged, and the tracker cannot read it:";
    struct damage {
        const char* label;
        std::string bytes;
        std::string prefix;
        std::string errorStart;
        int button;  // No to the offer to start from what can be rescued, else OK
    };
    const damage cases[] = {
        {"cut off", R"({"Version":1,"Tasks":[{"ID":1,"Na)", damaged,
         "The file ends before its first complete span: no tracked time is in it.\n", IDNO},
        {"byte-order mark",
         "\xEF\xBB\xBF{\"Version\":1,\"Tasks\":null,\"History\":null,\"Current\":null,"
         "\"SessionStart\":\"0001-01-01T00:00:00Z\",\"NextTaskID\":0}\n",
         damaged, "The file is damaged between its records", IDNO},
        {"unknown version",
         "{\"Version\":2,\"Tasks\":null,\"History\":null,\"Current\":null,"
         "\"SessionStart\":\"0001-01-01T00:00:00Z\",\"NextTaskID\":0}\n",
         unreadable, "unrecognized history file version", IDOK},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.label);
        tracker app(L"damaged");
        ASSERT_TRUE(writeBytes(app.historyPath(), c.bytes).ok());

        lumbrel::result<process> started = app.startAnother();
        ASSERT_TRUE(started) << started.err().text;
        const std::optional<messageBox> box = waitForMessageBox(started.value().id);
        ASSERT_TRUE(box) << "no error box";
        EXPECT_EQ(box->caption, boxCaption);
        EXPECT_EQ(box->owner, nullptr);
        EXPECT_EQ(box->hasYesNo, c.button == IDNO);
        const std::string head = c.prefix + "\n\n" + narrow(app.historyPath().wstring()) + "\n\n";
        EXPECT_EQ(box->text.substr(0, head.size()), head);
        EXPECT_EQ(box->text.substr(std::min(head.size(), box->text.size()), c.errorStart.size()), c.errorStart);
        EXPECT_TRUE(topLevelWindows(started.value().id, windowClass).empty()) << "a window was created";

        answer(*box, c.button);
        EXPECT_EQ(waitForExit(started.value()), DWORD{0});
        EXPECT_EQ(readBytes(app.historyPath()).value(), c.bytes);
        for (const std::wstring& name : fileNames(app.historyFolder())) {
            EXPECT_FALSE(name.starts_with(L"history (damaged")) << narrow(name);
        }
    }
}

// A history on a drive that is not there (an unplugged disk, a network drive not mapped yet) is
// no fresh start: the tracker says which folder it cannot reach, writes nothing and ends.
TEST(Startup, AHistoryThatCannotBeReachedIsReportedAndNothingIsWritten) {
    const std::wstring base = L"Q:\\Users\\user\\AppData\\Local";
    const std::wstring path = base + L"\\Mirt\\Orvane Lumbrel\\history.json";
    lumbrel::result<process> started = launch(trackerExecutable(), {{L"LOCALAPPDATA", base}});
    ASSERT_TRUE(started) << started.err().text;
    const std::optional<messageBox> box = waitForMessageBox(started.value().id);
    ASSERT_TRUE(box) << "no error box";
    const std::string head = "Could not open your tracking history. The file was preserved.\n\n" + narrow(path) +
                             "\n\nthe folder " + narrow(base) + " cannot be reached: ";
    EXPECT_EQ(box->text.substr(0, head.size()), head) << box->text;
    EXPECT_TRUE(topLevelWindows(started.value().id, windowClass).empty()) << "a window was created";
    answer(*box, IDOK);
    EXPECT_EQ(waitForExit(started.value()), DWORD{0});
    EXPECT_EQ(GetFileAttributesW(L"Q:\\Users"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace lumbrel::e2e
