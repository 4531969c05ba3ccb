// The ways back to time the history does not hold: copies a run left beside it, the daily backups
// and their thinning, and a damaged history started again from what can be rescued. Each on a
// history folder seeded as a user's would be after months of use.

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/ids.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/system_dpi.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using namespace std::chrono;
using nlohmann::json;

// The spans have to come joined by commas, as they go into the array unchanged; an empty string
// gives an empty history. Current is null, so the program starts with no span open.
std::string historyOf(const std::string& spans) {
    return R"({"Version":1,"Tasks":null,"History":[)" + spans +
           R"(],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" + "\n";
}
// A span of Mar 4, 2025, in UTC (09:00 to 12:00 in Berlin, where run.sh puts the tests).
std::string span(const std::string& from, const std::string& to, const std::string& app) {
    // The name goes in without escaping, so it must not hold quotes or backslashes.
    return R"({"Start":"2025-03-04T)" + from + R"(Z","End":"2025-03-04T)" + to + R"(Z","TaskID":0,"TaskName":"","App":")" +
           app + R"(","Kind":"Active"})";
}
// Four spans that follow each other without a gap or an overlap, each with its own one-letter
// application. appsIn() can thus write a whole history as a short word: a, b and c give "abc".
const std::string a = span("08:00:00", "09:00:00", "a");
const std::string b = span("09:00:00", "10:00:00", "b");
const std::string c = span("10:00:00", "11:00:00", "c");
const std::string d = span("11:00:00", "12:00:00", "d");

// The applications of the closed spans in the file, in order; "?" when it does not parse.
std::string appsIn(const std::filesystem::path& path) {
    const lumbrel::result<std::string> bytes = readBytes(path);
    if (!bytes) return "?";
    // With false as the last argument a parse error does not throw but gives a discarded value,
    // which the next line turns into "?".
    const json l = json::parse(bytes.value(), nullptr, false);
    if (l.is_discarded() || !l.contains("History") || !l["History"].is_array()) return "?";
    std::string apps;
    for (const json& s : l["History"]) apps += s.value("App", "");
    return apps;
}

// The file's bytes; "(unreadable)" when it cannot be read.
std::string bytesOf(const std::filesystem::path& path) {
    const lumbrel::result<std::string> bytes = readBytes(path);
    return bytes ? bytes.value() : "(unreadable)";
}

bool contains(const std::vector<std::wstring>& names, std::wstring_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The local date, not the UTC one, since the names of the backups are compared with it and the two
// differ around midnight. sys_days serves here only as a count of days that can be added to and
// taken from.
sys_days today() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return sys_days(year{local.wYear} / month{local.wMonth} / day{local.wDay});
}

// Pads month and day to two digits, e.g. "history 2025-03-05.json". That is 23 characters, so the
// buffer of 40 has room to spare.
std::wstring backupName(sys_days when) {
    const year_month_day ymd(when);
    wchar_t text[40];
    swprintf(text, 40, L"history %04d-%02u-%02u.json", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
             static_cast<unsigned>(ymd.day()));
    return text;
}

TEST(WayBack, ConflictedCopiesAreOfferedAtStartYesMergesThemAndNoLeavesThem) {
    const std::wstring copyA = L"history (conflicted copy 2025-03-04 101500).json";
    const std::wstring copyB = L"history (conflicted copy 2025-03-05 090000).json";
    // Each answer gets a tracker and a history folder of its own, so that what one run changes
    // cannot show in the other.
    for (const int button : {IDNO, IDYES}) {
        SCOPED_TRACE(button == IDYES ? "Yes" : "No");
        tracker app(L"copies");
        const std::string history = historyOf(a);
        ASSERT_TRUE(writeBytes(app.historyPath(), history).ok());
        // This copy holds a as well, which the history already has, so the merge is also tested
        // for not doubling a span.
        ASSERT_TRUE(writeBytes(app.historyFolder() / copyA, historyOf(a + "," + b)).ok());
        ASSERT_TRUE(writeBytes(app.historyFolder() / copyB, historyOf(c)).ok());

        // launch() and not start(), because the question comes before the windows and start()
        // would report it as a failure.
        ASSERT_TRUE(app.launch());
        const std::optional<messageBox> box = app.waitForBox();
        ASSERT_TRUE(box) << "no offer to merge the copies";
        EXPECT_TRUE(box->hasYesNo);
        EXPECT_NE(box->text.find(narrow(copyA) + "\n" + narrow(copyB) + "\n"), std::string::npos) << box->text;
        answer(*box, button);
        ASSERT_TRUE(app.waitForWindows());
        app.click(ids::quit);
        // The files are read only after the program has ended, when it can no longer write to
        // them.
        ASSERT_EQ(app.waitForExit(), DWORD{0});

        const std::vector<std::wstring> beside = fileNames(app.historyFolder());
        const std::vector<std::wstring> backups = fileNames(app.historyFolder() / L"Backups");
        if (button == IDYES) {
            // a from the history and the first copy, b from the first copy, c from the second: a
            // appears once, although two files held it.
            EXPECT_EQ(appsIn(app.historyPath()), "abc");
            EXPECT_FALSE(contains(beside, copyA) || contains(beside, copyB)) << "offered again at the next start";
            // Both copies now lie in the backup folder with the spans they had before the merge.
            EXPECT_EQ(appsIn(app.historyFolder() / L"Backups" / copyA), "ab");
            EXPECT_EQ(appsIn(app.historyFolder() / L"Backups" / copyB), "c");
            EXPECT_EQ(bytesOf(app.historyFolder() / L"Backups" / backupName(today())), history)
                << "the history as it was before the merge is today's backup";
        } else {
            // After No the history and both copies hold what they held before, and neither copy
            // has reached the backup folder.
            EXPECT_EQ(appsIn(app.historyPath()), "a");
            EXPECT_EQ(appsIn(app.historyFolder() / copyA), "ab");
            EXPECT_EQ(appsIn(app.historyFolder() / copyB), "c");
            EXPECT_FALSE(contains(backups, copyA) || contains(backups, copyB));
        }
    }
}

// A year and a month of daily backups: the first save of the day keeps today's and thins the rest
// to the last 14 days and the newest of each of the 12 months before this one.
TEST(WayBack, TheFirstSaveOfTheDayKeepsItsBackupAndThinsAYearOfThem) {
    tracker app(L"backups");
    const std::string history = historyOf(a);
    ASSERT_TRUE(writeBytes(app.historyPath(), history).ok());
    const std::filesystem::path folder = app.historyFolder() / L"Backups";
    const sys_days now = today();
    // Ends before today, so that today's backup can only come from the program. The first day of
    // the twelfth month back is at most 30 + 366 = 396 days ago, so 400 days always include some
    // backups older than anything to be kept.
    for (sys_days day = now - days{400}; day < now; day += days{1}) {
        ASSERT_TRUE(writeBytes(folder / backupName(day), "a backup").ok());
    }
    // Not of the backups' exact form: never touched.
    const std::vector<std::wstring> others = {L"history 2024-02-30.json", L"history 2024-01-01.json.txt",
                                              L"history  2024-01-01.json", L"notes.txt",
                                              L"history (conflicted copy 2024-01-01 101500).json"};
    for (const std::wstring& name : others) {
        ASSERT_TRUE(writeBytes(folder / name, "not a backup").ok());
    }

    ASSERT_TRUE(app.start());
    // Opening a span makes the program save, and that save makes the backup and thins the old
    // ones.
    ASSERT_TRUE(app.startGeneralSession());
    app.click(ids::quit);
    ASSERT_EQ(app.waitForExit(), DWORD{0});

    std::set<std::wstring> expected(others.begin(), others.end());
    // Fourteen days with today included: now - 13 up to now.
    for (sys_days day = now - days{13}; day <= now; day += days{1}) {
        expected.insert(backupName(day));
    }
    // Every day was there: the newest of a month is its last day.
    const year_month thisMonth = year_month_day(now).year() / year_month_day(now).month();
    // A month's last day may also be among the last 14 days; the set then holds it once. On Mar 5,
    // 2025 those days begin at Feb 20, so Feb 28 is in both groups.
    for (int back = 1; back <= 12; ++back) {
        // Subtracting months from a year_month carries over the year: 2025/3 less 3 months is
        // 2024/12. m / last then finds the right length of the month, leap years included.
        const year_month m = thisMonth - months{back};
        expected.insert(backupName(sys_days(m / last)));
    }
    const std::vector<std::wstring> found = fileNames(folder);
    // Equal sets mean both that nothing to be kept is missing and that nothing to be thinned was
    // left.
    EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()), expected);
    // The bytes are those written before the start, without the span that this run opened.
    EXPECT_EQ(bytesOf(folder / backupName(now)), history) << "today's backup is the history as it stood";
    for (const std::wstring& name : others) {
        EXPECT_EQ(bytesOf(folder / name), "not a backup") << narrow(name);
    }
}

// b is broken and the file ends inside d; the backup holds a and b.
std::string damagedHistory() {
    std::string broken = b;
    // Turns "App":"b" into "App":[],"X":"b". The text remains valid JSON and only the type of App
    // is wrong, so this one record is broken while c after it can still be read.
    broken.replace(broken.find(R"("App":")"), 7, R"("App":[],"X":")");
    // d is cut just before its "End", so the file stops after the start time 11:00:00Z, with the
    // record, the array and the object all left open.
    return R"({"Version":1,"Tasks":null,"History":[)" + a + "," + broken + "," + c + "," + d.substr(0, d.find("\"End\""));
}

TEST(WayBack, ADamagedHistoryIsToldInPlainWordsAndNoLeavesIt) {
    tracker app(L"damaged-no");
    const std::string damaged = damagedHistory();
    ASSERT_TRUE(writeBytes(app.historyPath(), damaged).ok());
    ASSERT_TRUE(app.launch());
    const std::optional<messageBox> box = app.waitForBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->hasYesNo);
    // 12:00 is the start of d, 11:00 UTC, as Berlin time shows it, so the text holds only in that
    // time zone. The one broken record is b.
    EXPECT_TRUE(box->text.starts_with("Your tracking history is damaged, and the tracker cannot read it:\n\n" +
                                      narrow(app.historyPath().wstring()) +
                                      "\n\nThe file ends at Mar 4, 2025 12:00: nothing after that is in it.\n"
                                      "1 record of Mar 4, 2025 is broken.\n"))
        << box->text;
    answer(*box, IDNO);
    // No ends the program without opening its windows, so there is nothing to quit.
    ASSERT_EQ(app.waitForExit(), DWORD{0});
    EXPECT_EQ(bytesOf(app.historyPath()), damaged);
    // Nothing was set aside or added either: the history is the one file there.
    EXPECT_EQ(fileNames(app.historyFolder()), std::vector<std::wstring>{L"history.json"});
}

TEST(WayBack, YesStartsADamagedHistoryAgainFromTheBackupAndWhatIsRescued) {
    tracker app(L"damaged-yes");
    const std::string damaged = damagedHistory();
    ASSERT_TRUE(writeBytes(app.historyPath(), damaged).ok());
    // The backup is the only place where b is still whole.
    const std::wstring backup = L"history 2025-03-05.json";
    ASSERT_TRUE(writeBytes(app.historyFolder() / L"Backups" / backup, historyOf(a + "," + b)).ok());

    ASSERT_TRUE(app.launch());
    const std::optional<messageBox> asked = app.waitForBox();
    ASSERT_TRUE(asked);
    answer(*asked, IDYES);
    std::optional<messageBox> told;
    // The first box may still be on the screen just after its answer, so the poll goes on until a
    // box with another handle appears.
    ASSERT_TRUE(pollUntil([&] {
        told = app.waitForBox();
        return told && told->hwnd != asked->hwnd;
    }));
    std::filesystem::path aside;
    // Only the beginning of the new name is known in advance, so the file is found by that.
    for (const std::wstring& name : fileNames(app.historyFolder())) {
        if (name.starts_with(L"history (damaged ")) aside = app.historyFolder() / name;
    }
    ASSERT_FALSE(aside.empty()) << "the damaged file was not moved aside";
    EXPECT_TRUE(told->hasOk);
    // The damaged file yields a and c, the backup a and b. Both counts include a, and the history
    // made from them holds it once, hence "abc" below.
    EXPECT_NE(told->text.find("From the damaged file: 2 spans and 0 tasks.\n"
                              "From the backup history 2025-03-05.json: 2 spans and 0 tasks.\n"),
              std::string::npos)
        << told->text;
    EXPECT_TRUE(told->text.ends_with("The damaged file is kept as it was:\n\n" + narrow(aside.wstring()))) << told->text;
    answer(*told, IDOK);
    // The windows come only after this second box has been answered.
    ASSERT_TRUE(app.waitForWindows());
    app.click(ids::quit);
    ASSERT_EQ(app.waitForExit(), DWORD{0});

    EXPECT_EQ(bytesOf(aside), damaged) << "moved, never rewritten";
    EXPECT_EQ(appsIn(app.historyPath()), "abc") << "only the record cut off is lost";
}

// The two questions at start-up, as the user sees them at 96 and 144 DPI: the box grows with the
// scale, and its picture is kept for the README.
TEST(WayBack, TheQuestionsAtStartUpScaleWithTheSystemDpi) {
    struct question {
        // Names both the history folder and the picture.
        const wchar_t* name;
        // Writes the files that make the program ask, so it has to run before launch(). An ASSERT
        // inside returns from the lambda only: the failure is recorded and the test goes on.
        std::function<void(tracker&)> seed;
    };
    const question questions[] = {
        {L"damaged-history",
         [](tracker& app) { ASSERT_TRUE(writeBytes(app.historyPath(), damagedHistory()).ok()); }},
        {L"merge-offer",
         [](tracker& app) {
             ASSERT_TRUE(writeBytes(app.historyPath(), historyOf(a)).ok());
             ASSERT_TRUE(writeBytes(app.historyFolder() / L"history (conflicted copy 2025-03-04 101500).json",
                                    historyOf(a + "," + b))
                             .ok());
         }},
    };
    for (const question& q : questions) {
        SCOPED_TRACE(narrow(q.name));
        LONG widthAt96 = 0;
        // 96 has to come first, because its width is what the one at 144 is compared with.
        for (const DWORD dpi : {DWORD{96}, DWORD{144}}) {
            // Declared before app and so destroyed after it: the program is gone before the
            // setting goes out of scope.
            const systemDpi setting(dpi);
            ASSERT_TRUE(setting.ok());
            tracker app(std::wstring(q.name) + L"-" + std::to_wstring(dpi));
            q.seed(app);
            ASSERT_TRUE(app.launch());
            const std::optional<messageBox> box = app.waitForBox();
            ASSERT_TRUE(box);
            const std::wstring file = std::wstring(q.name) + (dpi == 96 ? L"" : L"-144dpi") + L".bmp";
            // Taken while the box is still open, hence before the answer.
            const std::optional<image> picture = keepPicture(box->hwnd, file.c_str());
            ASSERT_TRUE(picture);
            if (dpi == 96) {
                widthAt96 = picture->width;
            } else {
                // 144 DPI is 1.5 times 96, and the check asks for 1.4 in whole numbers: a box 400
                // wide at 96 should come to about 600 and must reach 560.
                EXPECT_GE(picture->width * 10, widthAt96 * 14) << "the box does not grow with the scale";
            }
            answer(*box, IDNO);
            // After No the merge offer goes on to the windows, which then have to be closed, while
            // the question about a damaged history ends the program by itself. The string_view
            // makes this a comparison of the text and not of two pointers.
            if (q.name == std::wstring_view(L"merge-offer")) {
                ASSERT_TRUE(app.waitForWindows());
                app.click(ids::quit);
            }
            ASSERT_EQ(app.waitForExit(), DWORD{0});
        }
    }
}

}  // namespace
}  // namespace lumbrel::e2e
