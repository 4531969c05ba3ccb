// Killing the tracker at any moment, saves included, leaves a history file that holds either the
// previous or the new complete ledger, never a partial one.

#include <windows.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

// Enough spans that a save takes long enough to be cut in the middle.
constexpr int seededSpans = 30'000;

std::string seededHistory() {
    std::string text = R"({"Version":1,"Tasks":null,"History":[)";
    const std::string span =
        R"({"Start":"2025-01-06T09:00:00Z","End":"2025-01-06T09:01:00Z","TaskID":0,"TaskName":"",)"
        R"("App":"code","Kind":"Active"})";
    for (int i = 0; i < seededSpans; ++i) {
        text += (i == 0 ? "" : ",") + span;
    }
    return text + R"(],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" "\n";
}

TEST(Crash, KillingAtAnyMomentLeavesAWholeHistory) {
    // Milliseconds between the click that forces a save and the kill.
    for (const DWORD delay : {0u, 2u, 10u, 30u, 80u, 200u}) {
        SCOPED_TRACE(delay);
        tracker app(L"kill");
        std::filesystem::create_directories(app.historyFolder());
        std::ofstream(app.historyPath(), std::ios::binary) << seededHistory();
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.startGeneralSession());

        app.click(ids::pause);
        Sleep(delay);
        terminate(app.running());
        ASSERT_TRUE(waitForExit(app.running()).has_value());

        const std::optional<std::string> text = app.history().bytesNow();
        ASSERT_TRUE(text);
        const std::optional<nlohmann::json> ledger = parseLedger(*text);
        ASSERT_TRUE(ledger) << "the history file is damaged after a kill " << delay << " ms into a save";
        ASSERT_TRUE((*ledger)["History"].is_array());
        EXPECT_GE((*ledger)["History"].size(), std::size_t{seededSpans});
    }
}

}  // namespace
}  // namespace lumbrel::e2e
