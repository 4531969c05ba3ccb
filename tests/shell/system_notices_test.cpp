// The notices the tracker asks the system for: suspend and resume on machines that tell them only
// to windows that registered (Modern Standby), and session lock notices asked for again while the
// Remote Desktop Services are not ready.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win32_values.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

class systemNoticesTest : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    std::vector<std::string> spans() const { return timeline::spans(w.tracking().ledger()); }
    // A tick a second until `until`, the user away from the keyboard since `since`.
    void ticksUntil(const char* until, const instant& since) {
        while (clock.now() < timeline::at(until)) {
            clock.advance(seconds(1));
            idleFor(clock.now() - since);
            tick();
        }
    }
};

// A lid closed on a machine with Modern Standby: the system goes on ticking for a while and tells
// the window of the sleep only because it asked. Registered, the night is Away from the moment of
// suspend; where the system has no such call (before Windows 8), the notice never comes, and the
// idle rule is all there is.
//
// ticks      09:00 begin   09:00:30 lid closed (suspend)  ...ticks, no input...  09:20 resume, input
// asked      [Active notepad----)[Away---------------------------------------------)[Active ...
// not asked  [Active notepad-------------------------------)[Idle 09:05:30.....------)[Active ...
TEST_F(systemNoticesTest, modernStandbySleepIsAwayWhenTheWindowAskedForIt) {
    const struct {
        const char* label;
        powerNotifyHandle answer;
        std::vector<std::string> spans;
    } cases[] = {
        {"asked for and given", powerNotifyHandle{0x5E5},
         {"Active notepad 09:00:00..09:00:30", "Away 09:00:30..09:20:00", "Active notepad 09:20:00..09:20:00 open"}},
        {"no such call", powerNotifyHandle{},
         {"Active notepad 09:00:00..09:05:30", "Idle 09:05:30..09:20:00", "Active notepad 09:20:00..09:20:00 open"}},
    };
    for (const auto& c : cases) {
        fakeDesktop& desk = os;
        desk.modernStandby = true;
        desk.suspendResumeAnswer = c.answer;
        w.notices().ask(mainWindow());
        EXPECT_EQ(w.notices().suspendResumeRegistered(), static_cast<bool>(c.answer)) << c.label;
        clock.set("09:00:00");
        begin(w, task{});
        ticksUntil("09:00:30", clock.now() - seconds(1));
        const instant lastInput = clock.now();
        desk.powerNotice(win::pbtApmSuspend);
        ticksUntil("09:20:00", lastInput);
        idleFor(seconds(0));
        desk.powerNotice(win::pbtApmResumeAutomatic);
        tick();
        EXPECT_EQ(spans(), c.spans) << c.label;
        stop(w);
        w.notices().release();
        EXPECT_EQ(desk.calls("unregisterSuspendResumeNotification").size(), c.answer ? 1u : 0u) << c.label;
        // The next case starts from an empty history.
        w.tracking().ledger() = ledger{};
        desk.log.clear();
    }
}

// At logon the Remote Desktop Services may not be ready: the registration is refused
// (RPC_S_INVALID_BINDING). It is asked for again on later ticks until it is given, then never
// again, and given back once at the end; a lock after that is noticed.
TEST_F(systemNoticesTest, refusedSessionNoticesAreAskedForAgainUntilGiven) {
    os.sessionAnswer = sessionNotifications::refused;
    w.notices().ask(mainWindow());
    clock.set("09:00:00");
    begin(w, task{});
    for (int i = 0; i < 3; ++i) {
        tickAfter(seconds(1));
    }
    EXPECT_EQ(os.calls("registerSessionNotification").size(), 4u) << "at start-up and on each tick";
    EXPECT_FALSE(w.notices().sessionRegistered());
    os.sessionAnswer = sessionNotifications::registered;
    tickAfter(seconds(1));
    EXPECT_TRUE(w.notices().sessionRegistered());
    for (int i = 0; i < 3; ++i) {
        tickAfter(seconds(1));
    }
    EXPECT_EQ(os.calls("registerSessionNotification").size(), 5u) << "never again once given";
    w.notices().release();
    EXPECT_EQ(os.calls("unregisterSessionNotification"), std::vector<std::string>{"unregisterSessionNotification main"});
    tickAfter(seconds(1));
    EXPECT_EQ(os.calls("registerSessionNotification").size(), 5u) << "nothing asked for after the end";
}

// Without wtsapi32.dll there is nothing to ask again.
TEST_F(systemNoticesTest, missingSessionNoticesAreNotAskedForAgain) {
    os.sessionAnswer = sessionNotifications::unavailable;
    w.notices().ask(mainWindow());
    begin(w, task{});
    for (int i = 0; i < 3; ++i) {
        tickAfter(seconds(1));
    }
    EXPECT_EQ(os.calls("registerSessionNotification").size(), 1u);
    w.notices().release();
    EXPECT_TRUE(os.calls("unregisterSessionNotification").empty());
}

}  // namespace
}  // namespace lumbrel::testing
