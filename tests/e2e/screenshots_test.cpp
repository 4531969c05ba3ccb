// Pictures of the main window and the mini timer over a week of history, for the README and
// for a look at what the user sees.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/capture.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/text.h"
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

// Captures the window, checks the colours the program paints with and keeps the picture.
void keepPicture(HWND window, const wchar_t* name) {
    SCOPED_TRACE(narrow(name));
    lumbrel::result<image> picture = captureSettled(window);
    ASSERT_TRUE(picture) << picture.err().text;
    const size_t pixels = static_cast<size_t>(picture.value().width) * static_cast<size_t>(picture.value().height);
    EXPECT_GT(picture.value().count(background), pixels / 4) << "the window is not painted in its background colour";
    EXPECT_GT(picture.value().count(staticText), 0u) << "no text in the static text colour";
    std::error_code ignored;
    std::filesystem::create_directories(artifactsFolder(), ignored);
    EXPECT_FALSE(saveBitmap(picture.value(), artifactsFolder() / name));
}

TEST(Screenshots, MainWindowAndMiniTimer) {
    tracker app(L"screenshots");
    ASSERT_FALSE(writeBytes(app.historyPath(), twoWeeksOfHistory()));
    ASSERT_TRUE(app.start());
    ASSERT_EQ(listRows(app.control(ids::taskList)).size(), 3u);

    keepPicture(app.main(), L"main-tasks.bmp");
    keepPicture(app.mini(), L"mini-timer.bmp");

    // Last week: a full week of rows, whatever the day today.
    app.click(ids::hoursView);
    ASSERT_TRUE(chooseComboRow(app.control(ids::periodList), 1));
    app.click(ids::previous);
    const civilDate monday = addDays(mondayOf(localToday()), -7);
    const std::string week = headerDate(monday) + " – " + headerDate(addDays(monday, 6));
    ASSERT_TRUE(pollUntil([&] { return app.text(ids::reportText).value_or("").rfind(week, 0) == 0; }));
    keepPicture(app.main(), L"main-hours.bmp");
}

}  // namespace
}  // namespace lumbrel::e2e
