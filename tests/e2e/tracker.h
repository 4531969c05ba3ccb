#pragma once
// One run of the tracker under test, on a history folder of its own, as a user would start it.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/history_file.h"
#include "tests/e2e/driver/message_box.h"
#include "tests/e2e/driver/process.h"

namespace lumbrel::e2e {

inline constexpr std::wstring_view windowClass = L"Mirt.OrvaneLumbrel.2";
inline constexpr std::wstring_view mainTitle = L"Orvane Lumbrel by Mirt";
inline constexpr std::wstring_view miniTitle = L"Lumbrel";
inline constexpr std::string_view boxCaption = "Orvane Lumbrel by Mirt";
inline constexpr std::string_view noSessionStart = "0001-01-01T00:00:00Z";

// The variable of the driver's environment, none when unset or empty.
std::optional<std::string> environment(const char* name);

// The executable under test: LUMBREL_E2E_EXE when set, else the one this build made.
std::wstring trackerExecutable();
// The test build's tracker whose clock the tests move on (shifted_clock/).
std::wstring shiftedClockExecutable();
// The companion beside it: LUMBREL_E2E_COMPANION when set, else the one this build made.
std::wstring companionExecutable();
// Where screenshots go: LUMBREL_E2E_ARTIFACTS when set, else e2e-artifacts in the working folder.
std::filesystem::path artifactsFolder();

class tracker {
public:
    // `label` names the history folder, to find it when a run is kept for a look; the folder is
    // made under `under`, the temporary folder when empty.
    explicit tracker(std::wstring_view label, const std::filesystem::path& under = {});
    // A run of `executable` instead, its environment given `variables` as well.
    tracker(std::wstring_view label, std::wstring executable, std::vector<environmentVariable> variables,
            const std::filesystem::path& under = {});
    // Quits the program if it still runs, answering any box on the way; terminates it as a last resort.
    ~tracker();
    tracker(const tracker&) = delete;
    tracker& operator=(const tracker&) = delete;

    // The LOCALAPPDATA the program gets.
    const std::filesystem::path& localAppData() const { return folder_.path(); }
    std::filesystem::path historyFolder() const;
    std::filesystem::path historyPath() const;
    historyFile& history() { return history_; }

    // Starts the program and waits for its main window, its mini timer and the controls of both.
    ::testing::AssertionResult start();
    // The same in two steps, for a start that asks something first: starts the program, and
    // then, once the boxes are answered, waits for the windows.
    ::testing::AssertionResult launch();
    ::testing::AssertionResult waitForWindows();
    // Starts another instance on the same history folder, without waiting for anything.
    lumbrel::result<process> startAnother() const;
    const process& running() const { return process_; }

    HWND main() const { return main_; }
    HWND mini() const { return mini_; }
    // The control with that id in the main window or the mini timer.
    HWND control(int id) const;
    std::optional<std::string> text(int id) const;
    std::optional<std::string> waitForText(int id, std::string_view expected) const;

    void click(int id) const;
    // For commands that have no control, such as the tray menu's "Open Lumbrel".
    void command(int id) const;

    std::optional<messageBox> waitForBox() const;
    // Waits for a box, checks its caption and message, and presses `button`.
    ::testing::AssertionResult expectBox(std::string_view message, int button = IDOK) const;
    std::optional<DWORD> waitForExit() const;

    // Clicks Start General once input is fresh, so that samples count as Active, and waits
    // until the session has lasted a whole second, so that its span has a length the file shows.
    ::testing::AssertionResult startGeneralSession();

    // Opens the tray menu and chooses the item at that position (trayItems).
    ::testing::AssertionResult chooseFromTray(int item) const;

    // The status line without the two times, e.g. "Active / General tracking".
    std::optional<std::string> state() const;
    // Waits until the session time on the status line reaches a whole second, so that every span
    // opened so far has a length the file can show.
    ::testing::AssertionResult waitForSessionSecond() const;

private:
    std::vector<environmentVariable> environment() const;

    temporaryFolder folder_;
    historyFile history_;
    std::wstring executable_;
    std::vector<environmentVariable> variables_;
    process process_;
    HWND main_ = nullptr;
    HWND mini_ = nullptr;
};

// The tray menu's items by position. No span open: Open Lumbrel, Start General, Correct…,
// Collapse to Mini Timer, Quit. A span open: Open Lumbrel, Pause (or Resume), Stop, Correct…,
// Collapse to Mini Timer, Quit. Each recurring task (up to ten) has an entry after Open Lumbrel,
// which moves the items below by one.
namespace trayItems {
namespace idle {
inline constexpr int startGeneral = 1;
inline constexpr int correct = 2;
inline constexpr int collapse = 3;
inline constexpr int quit = 4;
}  // namespace idle
namespace tracking {
inline constexpr int pause = 1;
inline constexpr int stop = 2;
inline constexpr int correct = 3;
inline constexpr int quit = 5;
}  // namespace tracking
}  // namespace trayItems

// Waits until the last keyboard or mouse input is recent: the program counts a span as Active
// only then. run.sh moves the pointer over the program's windows every second.
::testing::AssertionResult inputIsFresh();

// Closes folder windows that an export opened in the file manager.
void closeFolderWindows();

}  // namespace lumbrel::e2e
