// The Correct window on the real controls: opened from its button and from the tray menu, its
// summary following the fields, Enter, Alt+A and Ctrl+Z as the keys arrive, Escape, and the
// history file after each step. Pictures at 96 and 144 DPI.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/ids.h"
#include "tests/e2e/driver/capture.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/keyboard.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/system_dpi.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

constexpr std::wstring_view correctTitle = L"Correct your time";

// An hour of general tracking, 10:00-11:00 in Berlin, and a task to count part of it as.
const std::string anHour =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Write report","Weekly":false}],"History":[)"
    R"({"Start":"2025-01-06T09:00:00Z","End":"2025-01-06T10:00:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
    "\n";

// The spans of the file as "TaskID Kind Start", to compare at a glance.
std::vector<std::string> spansOf(const nlohmann::json& ledger) {
    std::vector<std::string> out;
    for (const auto& span : ledger["History"]) {
        out.push_back(std::to_string(span["TaskID"].get<int>()) + " " + span["Kind"].get<std::string>() + " " +
                      span["Start"].get<std::string>());
    }
    return out;
}

HWND openCorrectWindow(const tracker& app) {
    const HWND window = waitForTopLevel(app.running().id, windowClass, correctTitle);
    return window && waitForControl(window, ids::correctUndo) ? window : nullptr;
}

// The user types into a field: the text, and the field's EN_CHANGE to its window.
void typeInto(HWND window, int id, std::string_view text) {
    const HWND field = GetDlgItem(window, id);
    setText(field, text);
    postCommand(window, id, EN_CHANGE, field);
}

TEST(CorrectWindow, CorrectsUndoesAndClosesFromTheKeyboard) {
    tracker app(L"correct-window");
    ASSERT_TRUE(writeBytes(app.historyPath(), anHour).ok());
    ASSERT_TRUE(app.start());

    app.click(ids::correct);
    const HWND window = openCorrectWindow(app);
    ASSERT_TRUE(window) << "no Correct window";
    const auto control = [&](int id) { return GetDlgItem(window, id); };
    EXPECT_TRUE(waitForEnabled(control(ids::correctUndo), false)) << "nothing to undo yet";

    //   10:00   10:15            10:45   11:00 (Berlin)
    //   [Active--|== Write report ==|------)
    typeInto(window, ids::correctFrom, "2025-01-06 10:15");
    typeInto(window, ids::correctTo, "2025-01-06 10:45");
    ASSERT_TRUE(chooseComboRow(control(ids::correctAsList), 0));
    const std::string summary = "0:30:00 of Active time in 1 span becomes Write report";
    EXPECT_EQ(waitForText(control(ids::correctSummary), summary), summary);
    keepPicture(window, L"correct-window.bmp");

    // Tab from From reaches To: the fields come first, in order.
    mouseClick(control(ids::correctFrom));
    ASSERT_TRUE(waitForFocus(window, control(ids::correctFrom)));
    ASSERT_TRUE(pressKey(window, VK_TAB));
    EXPECT_TRUE(waitForFocus(window, control(ids::correctTo)));

    // Enter in a field applies; saved at once.
    ASSERT_TRUE(pressKey(window, VK_RETURN));
    EXPECT_EQ(waitForText(control(ids::correctSummary), "Done: " + summary + "."), "Done: " + summary + ".");
    // The cuts are the local times typed, written with their offset.
    const std::vector<std::string> corrected = {"0 Active 2025-01-06T09:00:00Z", "1 Active 2025-01-06T10:15:00+01:00",
                                                "0 Active 2025-01-06T10:45:00+01:00"};
    EXPECT_TRUE(app.history().waitFor([&](const nlohmann::json& l) { return spansOf(l) == corrected; }));
    EXPECT_TRUE(waitForEnabled(control(ids::correctUndo), true));

    // Ctrl+Z in the field undoes the correction, not the typing.
    PostMessageW(focusOf(window), WM_CHAR, 0x1A, 1);
    const std::string takenBack = "Took back: Write report for 0:30:00 of Active time.";
    EXPECT_EQ(waitForText(control(ids::correctSummary), takenBack), takenBack);
    EXPECT_TRUE(app.history().waitFor(
        [&](const nlohmann::json& l) { return spansOf(l) == std::vector<std::string>{"0 Active 2025-01-06T09:00:00Z"}; }));
    EXPECT_EQ(textOf(control(ids::correctTo)), "2025-01-06 10:45");

    // Alt+A: the Apply button's mnemonic.
    PostMessageW(focusOf(window), WM_SYSCHAR, 'a', LPARAM{1} << 29);
    EXPECT_EQ(waitForText(control(ids::correctSummary), "Done: " + summary + "."), "Done: " + summary + ".");
    EXPECT_TRUE(app.history().waitFor([&](const nlohmann::json& l) { return spansOf(l) == corrected; }));

    // Escape closes it; the tray menu opens it again.
    ASSERT_TRUE(pressKey(window, VK_ESCAPE));
    EXPECT_TRUE(waitForVisible(window, false));
    EXPECT_TRUE(IsWindowVisible(app.main())) << "the main window stays";
    // The task's own entry comes first in the menu, right after Open Lumbrel.
    ASSERT_TRUE(app.chooseFromTray(trayItems::idle::correct + 1));
    EXPECT_TRUE(waitForVisible(window, true));
    EXPECT_TRUE(IsWindowEnabled(control(ids::correctUndo))) << "the run's corrections can still be undone";
}

TEST(CorrectWindow, ScalesWithTheSystemDpi) {
    const systemDpi dpi(144);
    ASSERT_TRUE(dpi.ok());
    tracker app(L"correct-window-144");
    ASSERT_TRUE(writeBytes(app.historyPath(), anHour).ok());
    ASSERT_TRUE(app.start());
    app.click(ids::correct);
    const HWND window = openCorrectWindow(app);
    ASSERT_TRUE(window);
    typeInto(window, ids::correctFrom, "2025-01-06 10:15");
    typeInto(window, ids::correctTo, "2025-01-06 10:45");
    ASSERT_TRUE(chooseComboRow(GetDlgItem(window, ids::correctAsList), 0));
    const std::string summary = "0:30:00 of Active time in 1 span becomes Write report";
    EXPECT_EQ(waitForText(GetDlgItem(window, ids::correctSummary), summary), summary);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 588) << "392 units at 144 DPI";
    EXPECT_EQ(client.bottom, 312) << "208 units at 144 DPI";
    // Over the middle of the main window, so on its monitor and at its DPI.
    RECT main{};
    RECT outer{};
    GetWindowRect(app.main(), &main);
    GetWindowRect(window, &outer);
    EXPECT_NEAR((outer.left + outer.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, (main.top + main.bottom) / 2, 1);
    keepPicture(window, L"correct-window-144dpi.bmp");
}

}  // namespace
}  // namespace lumbrel::e2e
