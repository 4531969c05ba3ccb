// Pictures of the main window and the mini timer over a week of history, for the README and
// for a look at what the user sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/capture.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/poll.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/system_dpi.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

constexpr COLORREF background = RGB(29, 16, 23);
constexpr COLORREF staticText = RGB(250, 235, 246);
constexpr std::int64_t minute = 60 * nanosecondsPerSecond;

// Two weeks of work ending an hour ago: three tasks, a few applications, some idle time.
std::string twoWeeksOfHistory() {
    nlohmann::ordered_json spans = nlohmann::ordered_json::array();
    const struct {
        int task;
        const char* name;
        const char* app;
    } work[] = {{1, "Write report", "WINWORD"}, {2, "Inbox", "OUTLOOK"}, {3, "Code review", "Code"}};
    const std::int64_t hourAgo = nowUtcNanoseconds() - 60 * minute;
    for (int day = 13; day >= 0; --day) {
        std::int64_t at = hourAgo - day * 24 * 60 * minute - (90 + 40 * (day % 7)) * minute;
        for (int part = 0; part < 3; ++part) {
            const auto& w = work[(day + part) % 3];
            const std::int64_t length = (20 + 13 * ((day * 3 + part) % 5)) * minute;
            spans.push_back({{"Start", utcInstant(at)}, {"End", utcInstant(at + length)}, {"TaskID", w.task},
                             {"TaskName", w.name}, {"App", w.app}, {"Kind", "Active"}});
            at += length;
        }
        spans.push_back({{"Start", utcInstant(at)}, {"End", utcInstant(at + 6 * minute)}, {"TaskID", 2},
                         {"TaskName", "Inbox"}, {"App", ""}, {"Kind", "Idle"}});
    }
    nlohmann::ordered_json ledger{
        {"Version", 1},
        {"Tasks",
         {{{"ID", 1}, {"Name", "Write report"}, {"Weekly", true}},
          {{"ID", 2}, {"Name", "Inbox"}, {"Weekly", false}},
          {{"ID", 3}, {"Name", "Code review"}, {"Weekly", false}}}},
        {"History", spans},
        {"Current", nullptr},
        {"SessionStart", std::string{noSessionStart}},
        {"NextTaskID", 3},
    };
    return ledger.dump() + "\n";
}

// Keeps the picture and checks the colours the program paints with.
void keepPainted(HWND window, const wchar_t* name) {
    SCOPED_TRACE(narrow(name));
    const std::optional<image> picture = keepPicture(window, name);
    ASSERT_TRUE(picture);
    const size_t pixels = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height);
    EXPECT_GT(picture->count(background), pixels / 4) << "the window is not painted in its background colour";
    EXPECT_GT(picture->count(staticText), 0u) << "no text in the static text colour";
}

// Wine's own light theme switched on for the programs started while it lives: with visual styles
// the standard controls draw themselves as they do on Windows. The theme is read when a program
// starts.
class lightTheme {
public:
    lightTheme() {
        const struct {
            const wchar_t* name;
            const wchar_t* value;
        } values[] = {
            {L"DllName", L"C:\\windows\\resources\\themes\\light\\light.msstyles"},
            {L"ColorName", L"Blue"},
            {L"SizeName", L"NormalSize"},
            {L"ThemeActive", L"1"},
        };
        for (const auto& v : values) {
            const auto bytes = static_cast<DWORD>((wcslen(v.value) + 1) * sizeof(wchar_t));
            ok_ = ok_ && RegSetKeyValueW(HKEY_CURRENT_USER, key, v.name, REG_SZ, v.value, bytes) == ERROR_SUCCESS;
        }
    }
    ~lightTheme() { RegSetKeyValueW(HKEY_CURRENT_USER, key, L"ThemeActive", REG_SZ, L"0", 2 * sizeof(wchar_t)); }
    lightTheme(const lightTheme&) = delete;
    lightTheme& operator=(const lightTheme&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
    bool ok_ = true;
};

// How many pixels of `control` have exactly `colour` in a picture of its top-level window.
size_t pixelsOf(const image& picture, HWND window, HWND control, COLORREF colour) {
    RECT outer{};
    RECT inner{};
    GetWindowRect(window, &outer);
    GetWindowRect(control, &inner);
    size_t found = 0;
    for (LONG y = inner.top - outer.top; y < inner.bottom - outer.top && y < picture.height; ++y) {
        for (LONG x = inner.left - outer.left; x < inner.right - outer.left && x < picture.width; ++x) {
            found += picture.at(x, y) == colour ? 1 : 0;
        }
    }
    return found;
}

// Shows last week's Hours report, whatever the day today, and waits for it.
::testing::AssertionResult showLastWeeksHours(const tracker& app) {
    app.click(ids::hoursView);
    if (!chooseComboRow(app.control(ids::periodList), 1)) {
        return ::testing::AssertionFailure() << "the period list did not take Week";
    }
    app.click(ids::previous);
    const civilDate monday = addDays(mondayOf(localToday()), -7);
    const std::string week = headerDate(monday) + " – " + headerDate(addDays(monday, 6));
    if (!pollUntil([&] { return app.text(ids::reportText).value_or("").rfind(week, 0) == 0; })) {
        return ::testing::AssertionFailure() << "the report does not show " << week;
    }
    return ::testing::AssertionSuccess();
}

// Larger: the task list and the report box grow, the buttons at the right and bottom keep their
// distance to the edges. The first task runs, and the larger window shows last week's hours; it
// and then, collapsed, the mini timer are kept as pictures named with `suffix`.
void keepResizedAndRunning(const tracker& app, const std::wstring& suffix) {
    // This process stays DPI-aware so that it reads the program's windows in real pixels.
    SetProcessDPIAware();
    app.click(ids::tasksView);
    ASSERT_TRUE(waitForVisible(app.control(ids::taskList), true));
    RECT outer{};
    RECT list{};
    RECT start{};
    GetWindowRect(app.main(), &outer);
    GetWindowRect(app.control(ids::taskList), &list);
    GetWindowRect(app.control(ids::startTask), &start);
    // A third wider and higher, in the window's own pixels, as far as the screen has room: Windows
    // makes no window larger than the screen.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG wider = std::min((outer.right - outer.left) / 3, (work.right - work.left) - (outer.right - outer.left));
    const LONG higher = std::min((outer.bottom - outer.top) / 3, (work.bottom - work.top) - (outer.bottom - outer.top));
    SetWindowPos(app.main(), nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + higher,
                 SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(pollUntil([&] {
        RECT grown{};
        GetWindowRect(app.control(ids::taskList), &grown);
        return grown.right - grown.left == list.right - list.left + wider;
    })) << "the task list did not grow with the window";
    RECT moved{};
    GetWindowRect(app.control(ids::startTask), &moved);
    EXPECT_EQ(moved.right - start.right, wider) << "Start Task keeps its distance to the right edge";
    EXPECT_EQ(moved.top - start.top, higher) << "and to the bottom";
    ASSERT_TRUE(selectRow(app.control(ids::taskList), 0));
    app.click(ids::startTask);
    ASSERT_TRUE(pollUntil([&] { return app.text(ids::miniTask).value_or("") == "Write report"; }));
    ASSERT_TRUE(showLastWeeksHours(app));
    keepPainted(app.main(), (L"main-resized" + suffix + L".bmp").c_str());
    // Collapsed, as the mini timer is mostly seen: the larger window would cover it.
    app.click(ids::collapse);
    ASSERT_TRUE(waitForVisible(app.main(), false));
    keepPainted(app.mini(), (L"mini-timer-running" + suffix + L".bmp").c_str());
}

TEST(Screenshots, WeeklyStaysReadableWithVisualStyles) {
    const lightTheme theme;
    ASSERT_TRUE(theme.ok());
    // uxtheme.dll reads the setting when it loads; this process loads it only now.
    HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_TRUE(uxtheme);
    using isThemeActiveProc = BOOL WINAPI();
    auto* isThemeActive =
        reinterpret_cast<isThemeActiveProc*>(reinterpret_cast<void (*)()>(GetProcAddress(uxtheme, "IsThemeActive")));
    ASSERT_TRUE(isThemeActive);
    EXPECT_TRUE(isThemeActive()) << "the light theme did not take";
    tracker app(L"themed");
    ASSERT_TRUE(writeBytes(app.historyPath(), twoWeeksOfHistory()).ok());
    ASSERT_TRUE(app.start());
    ASSERT_EQ(listRows(app.control(ids::taskList)).size(), 3u);
    lumbrel::result<image> picture = captureSettled(app.main());
    ASSERT_TRUE(picture) << picture.err().text;
    // On Windows a themed check box takes its text colour from the theme: dark on the dark
    // background. Wine's themed controls honour the colour given either way, so here this checks
    // the look the user gets with the theme on.
    EXPECT_GT(pixelsOf(picture.value(), app.main(), app.control(ids::weekly), staticText), 0u)
        << "\"Weekly\" is not drawn in the light text colour";
    keepPainted(app.main(), L"main-tasks-light-theme.bmp");
}

TEST(Screenshots, MainWindowAndMiniTimer) {
    tracker app(L"screenshots");
    ASSERT_TRUE(writeBytes(app.historyPath(), twoWeeksOfHistory()).ok());
    ASSERT_TRUE(app.start());
    ASSERT_EQ(listRows(app.control(ids::taskList)).size(), 3u);

    keepPainted(app.main(), L"main-tasks.bmp");
    keepPainted(app.mini(), L"mini-timer.bmp");

    // Last week: a full week of rows, whatever the day today.
    ASSERT_TRUE(showLastWeeksHours(app));
    keepPainted(app.main(), L"main-hours.bmp");

    keepResizedAndRunning(app, L"");
}

// At 144 DPI every length is half as long again: the Tasks view at its start-up size, then the
// same larger window and running mini timer.
TEST(Screenshots, MainWindowAt144Dpi) {
    const systemDpi dpi(144);
    ASSERT_TRUE(dpi.ok());
    tracker app(L"screenshots-144");
    ASSERT_TRUE(writeBytes(app.historyPath(), twoWeeksOfHistory()).ok());
    ASSERT_TRUE(app.start());
    ASSERT_EQ(listRows(app.control(ids::taskList)).size(), 3u);
    RECT client{};
    GetClientRect(app.main(), &client);
    EXPECT_EQ(client.right, 1035) << "690 units at 144 DPI";
    EXPECT_EQ(client.bottom, 717) << "478 units at 144 DPI";
    keepPainted(app.main(), L"main-tasks-144dpi.bmp");
    keepResizedAndRunning(app, L"-144dpi");
}

}  // namespace
}  // namespace lumbrel::e2e
