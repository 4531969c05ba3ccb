// The companion's correction of a history that the tracker works on: refused while the tracker
// runs, whatever the path's letter case, and done once it has quit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <fstream>

#include "tests/e2e/driver/process.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

// One finished hour and nothing current. The test compares the file with this text byte for byte.
const std::string oneSpan =
    R"({"Version":1,"Tasks":null,"History":[{"Start":"2025-01-06T09:00:00Z","End":"2025-01-06T10:00:00Z",)"
    R"("TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],"Current":null,)"
    R"("SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
    "\n";

// Gives the companion's exit code, or nothing when it could not be launched, which also fails the
// test. The typed times have no offset: in a zone one hour ahead of UTC the seeded span runs 10:00
// to 11:00, inside the 09:00 to 12:00 asked for.
std::optional<DWORD> correctWithCompanion(const std::filesystem::path& history) {
    const std::wstring arguments = L"correct \"" + history.wstring() +
                                   L"\" --from \"2025-01-06 09:00\" --to \"2025-01-06 12:00\" --as away";
    lumbrel::result<process> started = launch(companionExecutable(), {}, arguments);
    if (!started) {
        ADD_FAILURE() << started.err().text;
        return std::nullopt;
    }
    return waitForExit(started.value());
}

TEST(CompanionCorrect, RefusedWhileTheTrackerRunsOnTheHistoryAndDoneAfterItQuit) {
    tracker app(L"correct");
    std::filesystem::create_directories(app.historyFolder());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tracker starts.
    std::ofstream(app.historyPath(), std::ios::binary) << oneSpan;
    ASSERT_TRUE(app.start());

    // Windows file names normally ignore letter case, so the upper-case path leads to the same
    // file.
    std::wstring otherCase = app.historyPath().wstring();
    std::transform(otherCase.begin(), otherCase.end(), otherCase.begin(), [](wchar_t c) { return std::towupper(c); });
    for (const std::filesystem::path& spelled : {app.historyPath(), std::filesystem::path(otherCase)}) {
        EXPECT_EQ(correctWithCompanion(spelled), 1U) << spelled.string();
        // A refusal leaves no trace: the same bytes and no Backups folder.
        EXPECT_EQ(app.history().bytesNow(), oneSpan);
        EXPECT_FALSE(std::filesystem::exists(app.historyFolder() / L"Backups"));
    }

    ASSERT_TRUE(app.chooseFromTray(trayItems::idle::quit));
    // The correction is accepted only once the tracker is gone, so its exit is awaited first.
    ASSERT_TRUE(app.waitForExit().has_value());
    EXPECT_EQ(correctWithCompanion(app.historyPath()), 0U);
    const std::optional<std::string> corrected = app.history().bytesNow();
    ASSERT_TRUE(corrected);
    EXPECT_NE(corrected->find(R"("App":"","Kind":"Away")"), std::string::npos) << *corrected;
    EXPECT_TRUE(std::filesystem::exists(app.historyFolder() / L"Backups"));
}

}  // namespace
}  // namespace lumbrel::e2e
