// Another program replaces the history while the tracker runs (a sync client, a restored backup):
// the tracker leaves that file exactly as it is, says once where it saves instead, and saves there.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

TEST(HistoryConflict, AHistoryReplacedBehindTheTrackersBackIsKeptAndSavesGoBesideIt) {
    tracker app(L"conflict");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());
    // Right after a save the next one is seconds away: the replacement cannot collide with one.
    ASSERT_TRUE(app.history().nextSave());
    const std::string theirs =
        "{\"Version\":1,\"Tasks\":[{\"ID\":1,\"Name\":\"From the other machine\",\"Weekly\":false}],"
        "\"History\":null,\"Current\":null,\"SessionStart\":\"0001-01-01T00:00:00Z\",\"NextTaskID\":1}\n";
    const std::filesystem::path incoming = app.historyFolder() / L"incoming.tmp";
    ASSERT_TRUE(writeBytes(incoming, theirs).ok());
    // As a sync client does, the replacement is tried again while the tracker holds the file for
    // a moment (it reads the history it last wrote while saving).
    bool replaced = false;
    for (int attempt = 0; attempt < 40 && !replaced; ++attempt) {
        replaced = MoveFileExW(incoming.c_str(), app.historyPath().c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!replaced) {
            Sleep(50);
        }
    }
    ASSERT_TRUE(replaced);

    const std::optional<messageBox> box = app.waitForBox();
    ASSERT_TRUE(box) << "the tracker did not say that it saves beside the history";
    std::filesystem::path beside;
    for (const std::wstring& name : fileNames(app.historyFolder())) {
        if (name.starts_with(L"history (conflicted copy ")) {
            beside = app.historyFolder() / name;
        }
    }
    ASSERT_FALSE(beside.empty()) << "no file beside the history";
    EXPECT_TRUE(box->text.starts_with("Your tracking history was changed by another program")) << box->text;
    EXPECT_TRUE(box->text.ends_with(narrow(beside.wstring()) + "\n\nThe next start offers to merge it into your history."))
        << box->text;
    EXPECT_EQ(box->owner, app.main());
    answer(*box, IDOK);

    app.click(ids::stop);
    EXPECT_TRUE(pollUntil([&] { return app.state() == "Ready"; }));
    app.click(ids::quit);
    ASSERT_EQ(app.waitForExit(), DWORD{0});
    const lumbrel::result<std::string> kept = readBytes(app.historyPath());
    ASSERT_TRUE(kept) << kept.err().text;
    EXPECT_EQ(kept.value(), theirs) << "the other program's history changed";
    const lumbrel::result<std::string> besideText = readBytes(beside);
    ASSERT_TRUE(besideText) << besideText.err().text;
    const std::optional<json> ours = parseLedger(besideText.value());
    ASSERT_TRUE(ours);
    EXPECT_TRUE(hasNoOpenSpan(*ours));
    EXPECT_EQ(kindsOf(*ours), std::vector<std::string>{"Active"});
}

}  // namespace
}  // namespace lumbrel::e2e
