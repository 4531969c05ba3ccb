// A history file that cannot be replaced: the tracker says so, stays open and recovers.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

const std::string saveFailed = "Could not save your tracking history. Keep the app open and retry.\n\n";

::testing::AssertionResult reportsSaveFailure(const tracker& app) {
    const std::optional<messageBox> box = app.waitForBox();
    if (!box) {
        return ::testing::AssertionFailure() << "no box about the failed save";
    }
    answer(*box, IDOK);
    if (box->text.rfind(saveFailed, 0) != 0 || box->text.size() == saveFailed.size()) {
        return ::testing::AssertionFailure() << "the box reads \"" << box->text << "\"";
    }
    if (!box->hasOk || box->hasYesNo || box->owner != app.main()) {
        return ::testing::AssertionFailure() << "the box is not an OK box of the main window";
    }
    return ::testing::AssertionSuccess();
}

TEST(SaveFailure, HeldHistoryKeepsTheProgramOpenUntilASaveSucceeds) {
    tracker app(L"save-failure");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());
    // Right after a save the next one is seconds away, so taking hold of the file now cannot
    // collide with one.
    ASSERT_TRUE(app.history().nextSave());
    lumbrel::result<ownedHandle> held = holdOpen(app.historyPath());
    ASSERT_TRUE(held) << held.err().text;

    app.click(ids::stop);
    EXPECT_TRUE(reportsSaveFailure(app));
    EXPECT_EQ(app.waitForText(ids::footer, "Save failed. Use Stop or Quit to retry."),
              "Save failed. Use Stop or Quit to retry.");
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Ready"; }));

    app.click(ids::quit);
    EXPECT_TRUE(reportsSaveFailure(app));
    EXPECT_TRUE(isRunning(app.running()));
    EXPECT_TRUE(IsWindowVisible(app.main()));
    EXPECT_TRUE(IsWindowVisible(app.mini()));

    // Let go: the timer's retry succeeds within seconds and the footer recovers.
    (void)held.value().reset();
    const std::string recovered = "Local history / Idle after 5 minutes";
    EXPECT_EQ(waitForText(app.control(ids::footer), recovered, 20s), recovered);
    EXPECT_FALSE(showsMessageBox(app.running().id)) << "a retry that succeeded showed a box";

    app.click(ids::quit);
    ASSERT_EQ(app.waitForExit(), DWORD{0});
    const std::optional<json> ledger = parseLedger(app.history().bytesNow().value_or(""));
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(hasNoOpenSpan(*ledger));
    EXPECT_EQ(kindsOf(*ledger), std::vector<std::string>{"Active"});
    for (const std::wstring& name : fileNames(app.historyFolder())) {
        EXPECT_EQ(name, L"history.json") << "left behind: " << narrow(name);
    }
}

// A scanner or sync client holds the history file for a moment while the tracker saves: the
// tracker waits that out and the user sees no box. The hold starts before the save and ends
// while the tracker is retrying, with its temporary file written and waiting beside the history.
TEST(SaveFailure, ABriefHoldIsWaitedOutWithoutABox) {
    tracker app(L"brief-hold");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());
    ASSERT_TRUE(app.history().nextSave());
    lumbrel::result<ownedHandle> held = holdOpen(app.historyPath());
    ASSERT_TRUE(held) << held.err().text;

    app.click(ids::stop);
    const auto waitingToReplace = [&] {
        for (const std::wstring& name : fileNames(app.historyFolder())) {
            if (name.starts_with(L".history-")) {
                return true;
            }
        }
        return showsMessageBox(app.running().id);
    };
    EXPECT_TRUE(pollUntil(waitingToReplace));
    Sleep(150);
    (void)held.value().reset();

    const std::optional<json> stopped =
        app.history().waitFor([](const json& ledger) { return static_cast<bool>(hasNoOpenSpan(ledger)); });
    ASSERT_TRUE(stopped) << "the save after the hold never came";
    EXPECT_EQ(kindsOf(*stopped), std::vector<std::string>{"Active"});
    EXPECT_FALSE(showsMessageBox(app.running().id)) << "a brief hold reached the user";
    EXPECT_EQ(app.text(ids::footer), "Local history / Idle after 5 minutes");
}

}  // namespace
}  // namespace lumbrel::e2e
