// The history on a folder whose flush to the disk takes six seconds (a sleeping hard disk, a
// network share): every save holds the tracker's window thread for longer than the gap that
// counts as time away, and still the user at the keyboard gets one run of Active time.
//
// run.sh mounts such a folder (a FUSE pass-through whose fsync waits six seconds) where the
// machine allows it and names it in LUMBREL_E2E_SLOW_FOLDER; where it cannot, it says why in
// LUMBREL_E2E_SLOW_FOLDER_MISSING and the test is skipped.

#include <gtest/gtest.h>

#include <chrono>

#include "shell/ids.h"
#include "tests/e2e/driver/process.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

TEST(SlowDisk, SavesThatHoldTheTrackerForSixSecondsLeaveOnlyActiveTime) {
    const std::optional<std::string> slowFolder = environment("LUMBREL_E2E_SLOW_FOLDER");
    if (!slowFolder) {
        GTEST_SKIP() << environment("LUMBREL_E2E_SLOW_FOLDER_MISSING")
                            .value_or("no folder with a slow flush: run the tests through tests/e2e/run.sh");
    }
    tracker app(L"slow-disk", windowsPath(*slowFolder));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());

    // Autosaves, each the five seconds of the interval plus the six of the flush after the one
    // before: the flush did hold the tracker.
    ASSERT_TRUE(app.history().nextSave(30s)) << "no autosave";
    for (int save = 0; save < 2; ++save) {
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(app.history().nextSave(30s)) << "autosave " << save + 2 << " did not come";
        EXPECT_GE(std::chrono::steady_clock::now() - before, 6s) << "the folder's flush was not slow";
    }

    app.click(ids::quit);
    ASSERT_EQ(waitForExit(app.running(), 30s), DWORD{0}) << "Quit saves once more, on the slow folder";
    const std::optional<json> ledger = parseLedger(app.history().bytesNow().value_or(""));
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(hasNoOpenSpan(*ledger));
    const std::vector<std::string> kinds = kindsOf(*ledger);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds, std::vector<std::string>(kinds.size(), "Active")) << "time the tracker spent saving counted as away";
    EXPECT_TRUE(spansFollowEachOther(*ledger));
}

}  // namespace
}  // namespace lumbrel::e2e
