// "Open as page" on the real controls: by the keyboard and by a click, the page of the period the
// reports show appears beside the history, as the companion prints it, and no box asks anything.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/keyboard.h"
#include "tests/e2e/driver/message_box.h"
#include "tests/e2e/driver/process.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

// The page without its last lines, which name the minute it was made: the tracker's page and the
// companion's are made moments apart.
std::string withoutFooter(const std::string& page) {
    return page.substr(0, page.find("<footer>"));
}

// What `lumbrel html` prints for the history with these options.
std::string companionPage(const tracker& app, const std::wstring& options) {
    const std::filesystem::path output = app.localAppData() / L"companion.html";
    std::filesystem::remove(output);
    const lumbrel::result<DWORD> exited =
        runToFile(companionExecutable(), L"html " + options + L" \"" + app.historyPath().wstring() + L"\"", output);
    if (!exited) {
        ADD_FAILURE() << exited.err().text;
        return {};
    }
    EXPECT_EQ(exited.value(), DWORD{0});
    lumbrel::result<std::string> page = readBytes(output);
    return page ? page.value() : std::string();
}

// The shell's handler of .html files for the programs that open one while it lives: instead of
// a browser, "open" has cmd.exe write the path it was handed to `record`. Wine's prefix has no
// handler of its own for .html, and a real browser has no place in a test.
class pageHandler {
public:
    explicit pageHandler(const std::filesystem::path& record) {
        const std::wstring command = L"C:\\windows\\system32\\cmd.exe /c echo %1>\"" + record.wstring() + L"\"";
        ok_ = set(L".html", L"LumbrelE2E.page") &&
              set(L"LumbrelE2E.page\\shell\\open\\command", command);
    }
    ~pageHandler() {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"LumbrelE2E.page");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".html");
    }
    pageHandler(const pageHandler&) = delete;
    pageHandler& operator=(const pageHandler&) = delete;
    bool ok() const { return ok_; }

private:
    static bool set(const wchar_t* key, const std::wstring& value) {
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        return RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(), bytes) == ERROR_SUCCESS;
    }
    bool ok_ = false;
};

// The path the handler was last handed, once it wrote one.
std::string openedPage(const std::filesystem::path& record) {
    std::string opened;
    pollUntil([&] {
        lumbrel::result<std::string> bytes = readBytes(record);
        opened = bytes ? bytes.value() : std::string();
        return opened.ends_with("\r\n");
    });
    return opened.substr(0, opened.find("\r\n"));
}

// Waits for the page to appear: it is moved into place whole, so once there it is complete.
std::string waitForPage(const std::filesystem::path& page) {
    EXPECT_TRUE(pollUntil([&] { return std::filesystem::exists(page); })) << narrow(page.wstring());
    lumbrel::result<std::string> bytes = readBytes(page);
    return bytes ? bytes.value() : std::string();
}

TEST(ReportPage, OpenAsPageWritesThePageOfTheChosenPeriodBesideTheHistory) {
    tracker app(L"page");
    const std::filesystem::path record = app.localAppData() / L"opened.txt";
    const pageHandler handler(record);
    ASSERT_TRUE(handler.ok());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());
    app.click(ids::stop);
    ASSERT_TRUE(app.history().waitFor([](const nlohmann::json& l) { return openKind(l).empty(); }));
    app.click(ids::hoursView);
    ASSERT_TRUE(waitForVisible(app.control(ids::openPage), true));
    const civilDate today = localToday();

    // From Refresh, Tab reaches the button and Enter presses it.
    mouseClick(app.control(ids::refresh));
    ASSERT_TRUE(waitForFocus(app.main(), app.control(ids::refresh)));
    ASSERT_TRUE(pressKey(app.main(), VK_TAB));
    ASSERT_TRUE(waitForFocus(app.main(), app.control(ids::openPage)));
    ASSERT_TRUE(pressKey(app.main(), VK_RETURN));
    const std::filesystem::path dayPage = app.historyFolder() / widen("Working time " + isoDate(today) + ".html");
    const std::string day = waitForPage(dayPage);
    EXPECT_EQ(openedPage(record), narrow(dayPage.wstring())) << "the shell was asked to open the page";
    std::filesystem::remove(record);
    EXPECT_TRUE(day.starts_with("<!DOCTYPE html>\n")) << day.substr(0, 80);
    EXPECT_NE(day.find("<footer>"), std::string::npos);
    EXPECT_EQ(withoutFooter(day), withoutFooter(companionPage(app, L"--period day")));
    EXPECT_NE(day.find("General tracking"), std::string::npos) << "the session's span is on the page";

    // Last week's page, by a click.
    ASSERT_TRUE(chooseComboRow(app.control(ids::periodList), 1));
    app.click(ids::previous);
    ASSERT_TRUE(waitForEnabled(app.control(ids::next), true));
    app.click(ids::openPage);
    const civilDate monday = addDays(mondayOf(today), -7);
    const std::string week = waitForPage(app.historyFolder() / widen("Working time " + isoDate(monday) + " to " +
                                                                     isoDate(addDays(monday, 6)) + ".html"));
    EXPECT_EQ(withoutFooter(week), withoutFooter(companionPage(app, L"--period week --offset -1")));
    EXPECT_NE(openedPage(record).find("Working time " + isoDate(monday)), std::string::npos);

    // The shell opened both pages, so the tracker told nothing.
    const std::optional<messageBox> box = waitForMessageBox(app.running().id, 2s);
    EXPECT_FALSE(box.has_value()) << box.value_or(messageBox{}).text;
    EXPECT_TRUE(isRunning(app.running()));
}

}  // namespace
}  // namespace lumbrel::e2e
