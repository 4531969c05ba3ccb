// Tracking general time: start, pause, resume, stop and quit, from the main window and the mini timer.

#include <functional>

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/calendar.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

using nlohmann::json;

// A paused session counts as open too: its span has the kind "Paused", which is not empty. Only a
// ledger with no current span gives false, so the negation tells a stop from a pause.
bool hasOpenSpan(const json& ledger) {
    return !openKind(ledger).empty();
}

TEST(Session, StartPauseResumeStop) {
    // One row holds the control ids for a whole pass, so the same steps and checks run from either
    // window. The mini timer's row names `miniStart` twice: that one button starts, pauses and
    // resumes, and its caption changes from "Start" to "Pause" to "Resume".
    struct buttons {
        const char* label;
        int start;
        int pause;
        int stop;
    };
    for (const buttons& b : {buttons{"main window", ids::startGeneral, ids::pause, ids::stop},
                             buttons{"mini timer", ids::miniStart, ids::miniStart, ids::miniStop}}) {
        SCOPED_TRACE(b.label);
        // Each pass has its own tracker. The exact list of three spans expected after the stop
        // holds only if the pass begins with no history.
        tracker app(L"session");
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(inputIsFresh());

        app.click(b.start);
        // This snapshot is kept for the whole pass: its `SessionStart` is compared with the first
        // closed span after the stop.
        const std::optional<json> started = app.history().waitFor(hasOpenSpan);
        ASSERT_TRUE(started);
        const json& span = (*started)["Current"];
        EXPECT_EQ(span["Kind"], "Active");
        EXPECT_EQ(span["TaskID"], 0);
        EXPECT_EQ(span["TaskName"], "");
        EXPECT_NE(span["App"], "");
        // The session begins with its first span, so both fields must hold the very same text, not
        // just nearby times.
        EXPECT_EQ(span["Start"], (*started)["SessionStart"]);
        EXPECT_EQ(app.waitForText(ids::pause, "Pause"), "Pause");
        // Another process reads the two buttons while one render sets them: wait for the second too.
        EXPECT_EQ(app.waitForText(ids::miniStart, "Pause"), "Pause");
        EXPECT_TRUE(waitForEnabled(app.control(ids::stop), true));
        EXPECT_TRUE(IsWindowEnabled(app.control(ids::miniStop)));
        EXPECT_FALSE(IsWindowEnabled(app.control(ids::startGeneral)));
        EXPECT_TRUE(IsWindowEnabled(app.control(ids::startTask))) << "it switches the session to the selected task";
        EXPECT_TRUE(pollUntil([&] { return app.state() == "Active / General tracking"; })) << *app.text(ids::status);
        ASSERT_TRUE(app.waitForSessionSecond());

        app.click(b.pause);
        EXPECT_EQ(app.waitForText(ids::pause, "Resume"), "Resume");
        EXPECT_EQ(app.waitForText(ids::miniStart, "Resume"), "Resume");
        EXPECT_TRUE(pollUntil([&] { return app.state() == "Paused / General tracking"; })) << *app.text(ids::status);
        // Pausing does not end the session: it closes the Active span and opens a Paused one,
        // which belongs to no application, hence the empty `App` below.
        const std::optional<json> paused = app.history().waitFor([](const json& l) { return openKind(l) == "Paused"; });
        ASSERT_TRUE(paused);
        EXPECT_EQ((*paused)["Current"]["App"], "");

        app.click(b.pause);
        EXPECT_EQ(app.waitForText(ids::pause, "Pause"), "Pause");
        // The ledger last seen had a Paused span open, so a match here must come from a save after
        // the resume. Without this wait the stop could follow before the second Active span was
        // seen in the file.
        ASSERT_TRUE(app.history().waitFor([](const json& l) { return openKind(l) == "Active"; }));

        app.click(b.stop);
        const std::optional<json> stopped = app.history().waitFor([](const json& l) { return !hasOpenSpan(l); });
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(hasNoOpenSpan(*stopped));
        // Start opens Active, pause closes it and opens Paused, resume closes that and opens
        // Active again, and stop closes the last: three closed spans, in that order.
        EXPECT_EQ(kindsOf(*stopped), (std::vector<std::string>{"Active", "Paused", "Active"}));
        EXPECT_TRUE(spansFollowEachOther(*stopped));
        EXPECT_EQ((*stopped)["History"][0]["Start"], (*started)["SessionStart"]);
        for (const json& closed : (*stopped)["History"]) {
            EXPECT_EQ(closed["TaskID"], 0);
            EXPECT_EQ(closed["TaskName"], "");
        }
        EXPECT_TRUE(pollUntil([&] { return app.state() == "Ready"; })) << *app.text(ids::status);
        EXPECT_EQ(app.waitForText(ids::miniSession, "00:00:00"), "00:00:00");
        EXPECT_EQ(app.waitForText(ids::miniStart, "Start"), "Start");
        EXPECT_TRUE(waitForEnabled(app.control(ids::startGeneral), true));
        EXPECT_TRUE(waitForEnabled(app.control(ids::stop), false));
    }
}

// Stop saves even when nothing was running. The comparison is with the whole text, so key order,
// spacing, `null` for the empty lists and the final newline all count.
TEST(Session, StopWithoutSessionWritesAFreshLedger) {
    tracker app(L"fresh-stop");
    ASSERT_TRUE(app.start());
    app.click(ids::stop);
    EXPECT_EQ(app.history().nextSave(),
              "{\"Version\":1,\"Tasks\":null,\"History\":null,\"Current\":null,"
              "\"SessionStart\":\"0001-01-01T00:00:00Z\",\"NextTaskID\":0}\n");
}

TEST(Session, QuitClosesTheOpenSpanAndSaves) {
    struct way {
        const char* label;
        std::function<::testing::AssertionResult(const tracker&)> quit;
    };
    // The click gives no result of its own, so its lambda returns success to fit the signature it
    // shares with the tray menu, whose choice can fail.
    const way ways[] = {
        {"Quit button",
         [](const tracker& app) {
             app.click(ids::quit);
             return ::testing::AssertionSuccess();
         }},
        {"tray menu", [](const tracker& app) { return app.chooseFromTray(trayItems::tracking::quit); }},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.label);
        tracker app(L"quit");
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.startGeneralSession());
        // Both handles are taken while the program runs, so that after the exit the same two
        // windows can be checked as destroyed.
        const HWND main = app.main();
        const HWND mini = app.mini();

        ASSERT_TRUE(w.quit(app));
        ASSERT_EQ(app.waitForExit(), DWORD{0});
        EXPECT_FALSE(IsWindow(main));
        EXPECT_FALSE(IsWindow(mini));

        // Read only after the process has ended, when no later save can replace these bytes.
        const std::optional<std::string> text = app.history().bytesNow();
        ASSERT_TRUE(text);
        // Matched as raw text, since parsing would lose the order and spelling of the keys.
        EXPECT_NE(text->find(",\"Current\":null,\"SessionStart\":\"0001-01-01T00:00:00Z\","), std::string::npos)
            << *text;
        const std::optional<json> ledger = parseLedger(*text);
        ASSERT_TRUE(ledger);
        EXPECT_TRUE(hasNoOpenSpan(*ledger));
        EXPECT_EQ(kindsOf(*ledger), std::vector<std::string>{"Active"});
        EXPECT_TRUE(spansFollowEachOther(*ledger));
        // Closed at its last sample, which is no later than now.
        const std::int64_t start = utcNanoseconds((*ledger)["History"][0].value("Start", "")).value_or(0);
        const std::int64_t end = utcNanoseconds((*ledger)["History"][0].value("End", "")).value_or(0);
        EXPECT_LE(end, nowUtcNanoseconds());
        // At least 500,000,000 ns must have been recorded. A span closed at its own start gives 0
        // and fails, and so does an `End` that cannot be read, because it counts as 0.
        EXPECT_GE(end - start, nanosecondsPerSecond / 2);
    }
}

TEST(Session, CollapseAndOpenKeepTheMiniTimer) {
    tracker app(L"collapse");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(inputIsFresh());
    app.click(ids::startGeneral);
    ASSERT_TRUE(pollUntil([&] { return app.state() == "Active / General tracking"; }));

    struct step {
        const char* label;
        std::function<void()> act;
        bool mainShown;
    };
    // The order matters: the expected visibility alternates from hidden to shown, so each step has
    // to change it and no wait can be met by the state the step before left behind.
    const step steps[] = {
        {"Collapse button", [&] { app.click(ids::collapse); }, false},
        {"mini timer's Open", [&] { app.click(ids::miniOpen); }, true},
        {"closing the main window", [&] { PostMessageW(app.main(), WM_CLOSE, 0, 0); }, false},
        {"closing the mini timer", [&] { PostMessageW(app.mini(), WM_CLOSE, 0, 0); }, true},
        {"Collapse button again", [&] { app.click(ids::collapse); }, false},
        {"left click on the tray icon", [&] { PostMessageW(app.main(), messages::trayCallback, 1, WM_LBUTTONUP); },
         true},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.label);
        s.act();
        EXPECT_TRUE(waitForVisible(app.main(), s.mainShown));
        EXPECT_TRUE(IsWindowVisible(app.mini()));
        // Closing either window only hides or shows the main window; the process has to survive
        // both.
        EXPECT_TRUE(isRunning(app.running()));
    }
    // Tracking went on throughout.
    EXPECT_EQ(app.state(), "Active / General tracking");
}

// Hidden to the tray while maximised and shown again by any way of opening it, the main window
// comes back maximised, its task list as wide as the screen allows; minimised from maximised, too.
TEST(Session, AMaximisedWindowComesBackMaximised) {
    tracker app(L"maximised");
    ASSERT_TRUE(app.start());
    // The width before maximising is the baseline that each reopened window's task list must
    // exceed.
    RECT start{};
    GetClientRect(app.control(ids::taskList), &start);
    // The window belongs to another process and the call does not wait for it, so the result is
    // polled for.
    ShowWindowAsync(app.main(), SW_MAXIMIZE);
    ASSERT_TRUE(pollUntil([&] { return IsZoomed(app.main()) != FALSE; }));

    struct way {
        const char* label;
        std::function<void()> hide;
        std::function<void()> open;
    };
    const auto collapse = [&] { app.click(ids::collapse); };
    const way ways[] = {
        {"tray click", collapse, [&] { PostMessageW(app.main(), messages::trayCallback, 1, WM_LBUTTONUP); }},
        {"the mini timer's Open", collapse, [&] { app.click(ids::miniOpen); }},
        {"the tray menu's Open", collapse, [&] { app.command(ids::openMain); }},
        {"a second start", collapse,
         [&] {
             lumbrel::result<process> second = app.startAnother();
             // A failed assertion here leaves only the lambda; the loop goes on to its own checks,
             // with the test already marked as failed.
             ASSERT_TRUE(second) << second.err().text;
             EXPECT_EQ(waitForExit(second.value(), 20s), DWORD{0});
         }},
        {"minimised, then closed from the taskbar, then a tray click",
         [&] {
             ShowWindowAsync(app.main(), SW_MINIMIZE);
             // The close must meet a window that is already minimised, or this row would only
             // repeat closing a maximised one.
             ASSERT_TRUE(pollUntil([&] { return IsIconic(app.main()) != FALSE; }));
             PostMessageW(app.main(), WM_CLOSE, 0, 0);
         },
         [&] { PostMessageW(app.main(), messages::trayCallback, 1, WM_LBUTTONUP); }},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.label);
        w.hide();
        // Without seeing the window hidden first, the wait after `open` could be met by a window
        // that had not gone away yet.
        ASSERT_TRUE(waitForVisible(app.main(), false));
        w.open();
        EXPECT_TRUE(waitForVisible(app.main(), true));
        // Being visible is not enough, because a minimised window counts as visible too.
        EXPECT_TRUE(pollUntil([&] { return IsZoomed(app.main()) != FALSE && IsIconic(app.main()) == FALSE; }));
        RECT list{};
        GetClientRect(app.control(ids::taskList), &list);
        EXPECT_GT(list.right - list.left, start.right - start.left) << "the task list takes the extra room";
    }
}

}  // namespace
}  // namespace lumbrel::e2e
