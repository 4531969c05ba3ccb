// The prompt after time away on the real tracker: minutes locked, or asleep without a word, while
// a session runs; what the prompt says; Count as, Remove and Keep by mouse and keys, undo from the
// Correct window, a prompt ignored, and the history file after each step. The tracker is the test
// build's, whose clock the test moves on, so ten minutes away take no ten minutes.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/clock_shift.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/keyboard.h"
#include "tests/e2e/driver/system_notices.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/tracker.h"
#include "tests/e2e/window_dpi.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;
using std::chrono::minutes;

constexpr std::wstring_view promptTitle = L"Welcome back";
constexpr std::wstring_view correctTitle = L"Correct your time";

const std::string oneTask =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Write report","Weekly":false}],"History":[],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
    "\n";

// The closed spans as "TaskID Kind App Start End", to compare whole histories at a glance.
std::vector<std::string> spansOf(const json& ledger) {
    std::vector<std::string> out;
    for (const json& span : ledger["History"]) {
        out.push_back(std::to_string(span["TaskID"].get<int>()) + " " + span["Kind"].get<std::string>() + " " +
                      span.value("App", "") + " " + span["Start"].get<std::string>() + " " +
                      span["End"].get<std::string>());
    }
    return out;
}

// The file after a return: the last closed span is Away and ends where the open Active span begins.
bool backFromAway(const json& ledger) {
    const json& history = ledger["History"];
    return openKind(ledger) == "Active" && !history.empty() && history.back()["Kind"] == "Away" &&
           history.back()["End"] == ledger["Current"]["Start"];
}

// What the prompt says of the last closed span: "You were away 10:05–10:15 (10 min)".
std::string absenceLine(const json& ledger) {
    const json& away = ledger["History"].back();
    const std::int64_t from = utcNanoseconds(away["Start"].get<std::string>()).value_or(0);
    const std::int64_t to = utcNanoseconds(away["End"].get<std::string>()).value_or(0);
    const auto minute = [](std::int64_t t) { return (t / nanosecondsPerSecond + 30) / 60; };
    return "You were away " + localClockToTheMinute(from) + "\u2013" + localClockToTheMinute(to) + " (" +
           std::to_string(minute(to) - minute(from)) + " min)";
}

class returnPrompt : public ::testing::Test {
protected:
    clockShift clock;
    tracker app{L"return-prompt", shiftedClockExecutable(), {clock.variable()}};
    HWND prompt = nullptr;

    void SetUp() override {
        ASSERT_TRUE(clock.ok());
        ASSERT_TRUE(writeBytes(app.historyPath(), oneTask).ok());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(inputIsFresh());
        ASSERT_TRUE(selectRow(app.control(ids::taskList), 0));
        app.click(ids::startTask);
        ASSERT_TRUE(app.history().waitFor([](const json& l) { return openKind(l) == "Active"; }));
        ASSERT_TRUE(app.waitForSessionSecond());
    }

    // The session locked for `away` and unlocked: the file once the tracker is back.
    std::optional<json> lockedFor(minutes away) {
        if (notifySession(app.main(), WTS_SESSION_LOCK) != LRESULT{0}) {
            return std::nullopt;
        }
        clock.advance(away);
        if (notifySession(app.main(), WTS_SESSION_UNLOCK) != LRESULT{0}) {
            return std::nullopt;
        }
        return app.history().waitFor(backFromAway);
    }

    // The machine asleep for `away` with no notice: the tracker finds the gap at its next sample.
    std::optional<json> asleepFor(minutes away) {
        // Between two saves: the time a save takes is the tracker's own, and a jump while one is
        // under way would not count as a gap. The tick that saved renders the timers after the
        // save, and the next save is seconds away.
        if (!app.history().nextSave()) {
            return std::nullopt;
        }
        const std::optional<std::string> session = app.text(ids::miniSession);
        if (!pollUntil([&] { return app.text(ids::miniSession) != session; })) {
            return std::nullopt;
        }
        clock.advance(away);
        return app.history().waitFor(backFromAway);
    }

    ::testing::AssertionResult promptSays(const std::string& line) {
        prompt = waitForTopLevel(app.running().id, windowClass, promptTitle);
        if (!prompt || !waitForControl(prompt, ids::promptRemove)) {
            return ::testing::AssertionFailure() << "no prompt";
        }
        const std::optional<std::string> shown = waitForText(GetDlgItem(prompt, ids::promptText), line);
        if (shown != line) {
            return ::testing::AssertionFailure() << "the prompt says \"" << shown.value_or("") << "\", not \"" << line
                                                 << "\"";
        }
        return ::testing::AssertionSuccess();
    }

    // The Correct window, opened from the main window's button.
    HWND correctWindow() {
        app.click(ids::correct);
        const HWND window = waitForTopLevel(app.running().id, windowClass, correctTitle);
        return window && waitForControl(window, ids::correctUndo) ? window : nullptr;
    }
};

TEST_F(returnPrompt, CountAsRemoveAndKeepCorrectTheAbsenceAndUndo) {
    // Ten minutes locked: the prompt comes without taking the keyboard.
    const std::optional<json> back = lockedFor(minutes(10));
    ASSERT_TRUE(back);
    ASSERT_TRUE(promptSays(absenceLine(*back)));
    EXPECT_NE(absenceLine(*back).find("(10 min)"), std::string::npos) << absenceLine(*back);
    EXPECT_EQ(textOf(GetDlgItem(prompt, ids::promptCount)), "&Count as Write report");
    EXPECT_NE(GetForegroundWindow(), prompt);
    keepPicture(prompt, L"return-prompt.bmp");

    // Count as, by mouse: the Away span becomes the task's Active time, with no application.
    const std::vector<std::string> recorded = spansOf(*back);
    std::vector<std::string> counted = recorded;
    json away = (*back)["History"].back();
    counted.back() = "1 Active  " + away["Start"].get<std::string>() + " " + away["End"].get<std::string>();
    mouseClick(GetDlgItem(prompt, ids::promptCount));
    EXPECT_TRUE(waitForVisible(prompt, false));
    EXPECT_TRUE(app.history().waitFor([&](const json& l) { return spansOf(l) == counted; }));

    // Undone with Ctrl+Z in the Correct window: the span is Away again.
    const HWND window = correctWindow();
    ASSERT_TRUE(window);
    mouseClick(GetDlgItem(window, ids::correctFrom));
    ASSERT_TRUE(waitForFocus(window, GetDlgItem(window, ids::correctFrom)));
    PostMessageW(focusOf(window), WM_CHAR, 0x1A, 1);
    EXPECT_TRUE(app.history().waitFor([&](const json& l) { return spansOf(l) == recorded; }));
    ASSERT_TRUE(pressKey(window, VK_ESCAPE));
    EXPECT_TRUE(waitForVisible(window, false));

    // Seven minutes asleep with no notice: the same prompt, saying the newer absence. Alt+R
    // removes it, once the user has brought the prompt to the front.
    const std::optional<json> slept = asleepFor(minutes(7));
    ASSERT_TRUE(slept);
    ASSERT_TRUE(promptSays(absenceLine(*slept)));
    std::vector<std::string> removed = spansOf(*slept);
    removed.pop_back();
    SetForegroundWindow(prompt);
    ASSERT_TRUE(waitForFocus(prompt, prompt));
    PostMessageW(prompt, WM_SYSCHAR, 'r', LPARAM{1} << 29);
    EXPECT_TRUE(waitForVisible(prompt, false));
    EXPECT_TRUE(app.history().waitFor([&](const json& l) { return spansOf(l) == removed; }));

    // Undone with a click on the Undo button of the Correct window, opened from the tray menu this
    // time (the task's own entry comes first, after Open Lumbrel); Escape then closes it.
    ASSERT_TRUE(app.chooseFromTray(trayItems::tracking::correct + 1));
    ASSERT_TRUE(waitForVisible(window, true));
    mouseClick(GetDlgItem(window, ids::correctUndo));
    EXPECT_TRUE(app.history().waitFor([&](const json& l) { return spansOf(l) == spansOf(*slept); }));
    ASSERT_TRUE(pressKey(window, VK_ESCAPE));

    // Six minutes locked, and Enter keeps it: the record stays as it is.
    const std::optional<json> kept = lockedFor(minutes(6));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(promptSays(absenceLine(*kept)));
    SetForegroundWindow(prompt);
    ASSERT_TRUE(waitForFocus(prompt, prompt));
    ASSERT_TRUE(pressKey(prompt, VK_RETURN));
    EXPECT_TRUE(waitForVisible(prompt, false));
    const std::optional<json> afterKeep = app.history().waitFor([](const json&) { return true; });
    ASSERT_TRUE(afterKeep);
    EXPECT_EQ(spansOf(*afterKeep), spansOf(*kept));
}

TEST_F(returnPrompt, AnIgnoredPromptGivesWayToTheNextAndGoesWithTheSession) {
    const std::optional<json> first = lockedFor(minutes(8));
    ASSERT_TRUE(first);
    ASSERT_TRUE(promptSays(absenceLine(*first)));
    const HWND shown = prompt;

    const std::optional<json> second = lockedFor(minutes(9));
    ASSERT_TRUE(second);
    ASSERT_TRUE(promptSays(absenceLine(*second)));
    EXPECT_EQ(prompt, shown) << "one prompt, saying the newer absence";

    // Moved to a monitor of another scale, it is laid out as it is made there.
    const int to = static_cast<int>(GetDpiForSystem()) == 144 ? 96 : 144;
    RECT before{};
    GetWindowRect(prompt, &before);
    RECT outer{0, 0, scaledTo(420, to), scaledTo(84, to)};
    ASSERT_TRUE(AdjustWindowRectExForDpi(&outer, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                         static_cast<UINT>(to)));
    // Kept at the bottom right corner, inside the screen.
    ASSERT_TRUE(moveToDpi(app.running(), prompt, to,
                          RECT{before.right - (outer.right - outer.left), before.bottom - (outer.bottom - outer.top),
                               before.right, before.bottom}));
    EXPECT_TRUE(placedAt(prompt, ids::promptText, to, 12, 10, 396, 24));
    EXPECT_TRUE(placedAt(prompt, ids::promptCount, to, 100, 42, 220, 30));
    EXPECT_TRUE(placedAt(prompt, ids::promptRemove, to, 328, 42, 80, 30));
    keepPicture(prompt, L"return-prompt-after-dpi-change.bmp");

    app.click(ids::stop);
    EXPECT_TRUE(waitForVisible(prompt, false)) << "the session it asked about is over";
    const std::optional<json> stopped = app.history().waitFor([](const json& l) { return openKind(l).empty(); });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(kindsOf(*stopped), (std::vector<std::string>{"Active", "Away", "Active", "Away", "Active"}))
        << "ignored, both absences stay as recorded";
}

}  // namespace
}  // namespace lumbrel::e2e
