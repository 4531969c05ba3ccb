// What reaches the tracker from the desktop: the tray menu, power and session notices, the end
// of the Windows session.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/message_box.h"
#include "tests/e2e/driver/system_notices.h"
#include "tests/e2e/driver/tray_menu.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

using namespace trayItems;

::testing::AssertionResult showsState(const tracker& app, std::string_view state) {
    if (!pollUntil([&] { return app.state() == state; })) {
        return ::testing::AssertionFailure() << "the status reads \"" << app.text(ids::status).value_or("") << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST(SystemEvents, TrayMenuRunsTheSessionAndQuits) {
    tracker app(L"tray");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(inputIsFresh());

    ASSERT_TRUE(app.chooseFromTray(idle::startGeneral));
    EXPECT_TRUE(showsState(app, "Active / General tracking"));
    ASSERT_TRUE(app.history().waitFor([](const json& l) { return openKind(l) == "Active"; }));

    // Escape chooses nothing.
    const HWND menu = openTrayMenu(app.main(), app.running().id, messages::trayCallback);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(dismissMenu(menu));
    EXPECT_TRUE(showsState(app, "Active / General tracking"));
    ASSERT_TRUE(app.waitForSessionSecond());

    ASSERT_TRUE(app.chooseFromTray(tracking::pause));
    EXPECT_TRUE(showsState(app, "Paused / General tracking"));
    ASSERT_TRUE(app.chooseFromTray(tracking::pause));
    EXPECT_TRUE(showsState(app, "Active / General tracking"));
    ASSERT_TRUE(app.chooseFromTray(tracking::stop));
    EXPECT_TRUE(showsState(app, "Ready"));
    const std::optional<json> stopped = app.history().waitFor([](const json& l) { return openKind(l).empty(); });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(kindsOf(*stopped), (std::vector<std::string>{"Active", "Paused", "Active"}));

    ASSERT_TRUE(app.chooseFromTray(idle::collapse));
    EXPECT_TRUE(waitForVisible(app.main(), false));
    EXPECT_TRUE(IsWindowVisible(app.mini()));

    ASSERT_TRUE(app.chooseFromTray(idle::quit));
    EXPECT_EQ(app.waitForExit(), DWORD{0});
}

TEST(SystemEvents, SuspendAndLockCountAsAway) {
    struct notice {
        const char* label;
        UINT message;
        WPARAM leave;
        WPARAM back;
        LRESULT answer;
    };
    const notice cases[] = {
        {"suspend, resume", WM_POWERBROADCAST, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, TRUE},
        {"suspend, automatic resume", WM_POWERBROADCAST, PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, TRUE},
        {"lock, unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, 0},
    };
    for (const notice& c : cases) {
        SCOPED_TRACE(c.label);
        tracker app(L"away");
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.startGeneralSession());

        const auto notify = [&](WPARAM event) {
            return c.message == WM_POWERBROADCAST ? notifyPower(app.main(), event) : notifySession(app.main(), event);
        };
        EXPECT_EQ(notify(c.leave), c.answer);
        EXPECT_TRUE(app.history().waitFor([](const json& l) { return openKind(l) == "Away"; }));
        EXPECT_TRUE(showsState(app, "Away / General tracking"));

        EXPECT_EQ(notify(c.back), c.answer);
        EXPECT_TRUE(showsState(app, "Active / General tracking"));

        app.click(ids::stop);
        const std::optional<json> stopped = app.history().waitFor([](const json& l) { return openKind(l).empty(); });
        ASSERT_TRUE(stopped);
        EXPECT_EQ(kindsOf(*stopped), (std::vector<std::string>{"Active", "Away", "Active"}));
        EXPECT_TRUE(spansFollowEachOther(*stopped));
        if (kindsOf(*stopped).size() > 1) {
            EXPECT_EQ((*stopped)["History"][1]["App"], "");
        }
    }
}

// Holds for the whole of `span`: none of the polls saw `probe` fail.
template <class Probe>
bool holdsFor(milliseconds span, Probe probe) {
    return !pollUntil([&] { return !probe(); }, span);
}

TEST(SystemEvents, TheWayBackInsideTheBoxOfAFailedAwaySaveIsKept) {
    struct notice {
        const char* label;
        UINT message;
        WPARAM leave;
        WPARAM back;
    };
    const notice cases[] = {
        {"lock, unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, WTS_SESSION_UNLOCK},
        {"suspend, resume", WM_POWERBROADCAST, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND},
    };
    for (const notice& c : cases) {
        SCOPED_TRACE(c.label);
        tracker app(L"away-save-fails");
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.startGeneralSession());
        ASSERT_TRUE(app.history().nextSave());
        lumbrel::result<ownedHandle> held = holdOpen(app.historyPath());
        ASSERT_TRUE(held) << held.err().text;

        // Posted: the handler does not return while the box about the failed save is open.
        PostMessageW(app.main(), c.message, c.leave, 0);
        const std::optional<messageBox> box = app.waitForBox();
        ASSERT_TRUE(box);
        // The ticks inside the box render the status but take no sample while the machine is away.
        EXPECT_TRUE(showsState(app, "Away / General tracking"));
        EXPECT_TRUE(holdsFor(2500ms, [&] { return app.state() == "Away / General tracking"; }))
            << "the status reads \"" << app.text(ids::status).value_or("") << "\"";

        // The way back arrives while the box is still open.
        EXPECT_TRUE(sendWithTimeout(app.main(), c.message, c.back));
        EXPECT_TRUE(showsState(app, "Active / General tracking"));
        answer(*box, IDOK);

        // Sampling goes on after the box has closed: the session time keeps counting.
        const std::optional<std::string> session = app.text(ids::miniSession);
        EXPECT_TRUE(pollUntil([&] { return app.text(ids::miniSession) != session; }, 5s))
            << "sampling stopped at " << session.value_or("");

        (void)held.value().reset();
        app.click(ids::stop);
        const std::optional<json> stopped =
            app.history().waitFor([](const json& l) { return openKind(l).empty(); }, 20s);
        ASSERT_TRUE(stopped);
        EXPECT_EQ(kindsOf(*stopped), (std::vector<std::string>{"Active", "Away", "Active"}));
        EXPECT_TRUE(spansFollowEachOther(*stopped));
    }
}

TEST(SystemEvents, EndOfTheWindowsSessionSavesTheLastSample) {
    tracker app(L"end-session");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.startGeneralSession());

    // The answer comes after the save, and the next timed save is seconds away: the file read
    // now is the one the notice wrote.
    const auto lastSample = [&] {
        const std::optional<json> ledger = parseLedger(app.history().bytesNow().value_or(""));
        return ledger ? utcNanoseconds((*ledger)["Current"].value("End", "")).value_or(0) : 0;
    };
    // Within a span the written time follows the monotonic clock, which on Windows moves in
    // steps of 10 to 16 ms: a sample taken now may read a few milliseconds behind the wall clock.
    // A tick's sample of a second ago is far outside this margin.
    constexpr std::int64_t clockStep = 50'000'000;
    std::int64_t before = nowUtcNanoseconds() - clockStep;
    EXPECT_EQ(queryEndSession(app.main()), TRUE);
    EXPECT_GE(lastSample(), before);

    EXPECT_EQ(endSession(app.main(), false), 0);
    EXPECT_FALSE(app.history().changed()) << "WM_ENDSESSION without an ending session saved";

    before = nowUtcNanoseconds() - clockStep;
    EXPECT_EQ(endSession(app.main(), true), 0);
    EXPECT_GE(lastSample(), before);
    EXPECT_TRUE(isRunning(app.running()));
}

}  // namespace
}  // namespace lumbrel::e2e
