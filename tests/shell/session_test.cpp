// Session control on timelines. Every step happens at a time of day on the test day; `idle` is
// the user's idle time that the probes read at that moment.

#include <gtest/gtest.h>

#include <functional>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

// The two probe acts change the fake desktop and leave the tracker alone; their effect shows at
// the next sample.
enum class act { begin, sample, pause, stop, markAway, suspend, resume, probeFails, probeWorks };

struct step {
    const char* time;
    act what;
    // Zero means input at the very moment of the step. It is set anew for each step, so idle time
    // does not carry over from the one before.
    int idleSeconds = 0;
};

// Plays lists of timed steps against one window; the tests then compare the ledger's spans, or the
// saves and desktop calls that an operation caused.
class session : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }

    void play(const std::vector<step>& steps) {
        for (const step& s : steps) {
            // Clock and idle time are set before the act, since the act reads both.
            clock.set(s.time);
            idleFor(seconds(s.idleSeconds));
            switch (s.what) {
            case act::begin: begin(w, task{}); break;
            case act::sample: w.tracking().sample(clock.now()); break;
            // One call serves both ways: it pauses a running session and resumes a paused one.
            case act::pause: w.tracking().pause(clock.now()); break;
            case act::stop: stop(w); break;
            case act::markAway: w.tracking().markAway(awayReason::locked, clock.now()); break;
            // Sets the flag alone and opens no Away span, unlike markAway. That is why a pause
            // while suspended follows straight on the Active span.
            case act::suspend: partAccess::setAway(w, awayReason::suspended, true); break;
            case act::resume: partAccess::setAway(w, awayReason::suspended, false); break;
            case act::probeFails: os.lastInputReadable = false; break;
            case act::probeWorks: os.lastInputReadable = true; break;
            }
        }
    }
};

// Idle starts when the limit of five minutes is reached, not at the sample that notices it: 301 s
// of idle time read at 09:00:05 passed 300 s at 09:00:04. A span without length is dropped when
// the next one starts, as in the case of the unsampled 30 s.
TEST_F(session, operationsOnTimelines) {
    const struct {
        const char* label;
        std::vector<step> steps;
        std::vector<std::string> spans;
    } cases[] = {
        {"pause, then resume; a pause ignores the gap between samples",
         // 09:00 begin   09:00:04 pause   09:00:20 resume
         // [Active------)[Paused---------)[Active ...
         {{"09:00:00", act::begin}, {"09:00:04", act::pause}, {"09:00:20", act::pause}},
         {"Active notepad 09:00:00..09:00:04", "Paused 09:00:04..09:00:20", "Active notepad 09:00:20..09:00:20 open"}},
        {"pause while Idle ends the idle time at the last input, then pauses",
         // 09:00 begin  09:00:01 sample  09:00:05 sample (idle 301 s)  09:00:06 pause (the click)
         // [Active------------------)[Idle (from 09:00:04)--)[Paused ...
         {{"09:00:00", act::begin}, {"09:00:01", act::sample}, {"09:00:05", act::sample, 301}, {"09:00:06", act::pause}},
         {"Active notepad 09:00:00..09:00:04", "Idle 09:00:04..09:00:06", "Paused 09:00:06..09:00:06 open"}},
        {"pause after a gap records the gap as Away first",
         // 09:00 begin       (no samples)       09:00:30 pause
         // [Away (the Active span had no length)-)[Paused ...
         {{"09:00:00", act::begin}, {"09:00:30", act::pause}},
         {"Away 09:00:00..09:00:30", "Paused 09:00:30..09:00:30 open"}},
        {"pause while suspended switches at the last applied sample",
         {{"09:00:00", act::begin}, {"09:00:01", act::sample}, {"09:00:02", act::suspend}, {"09:00:30", act::pause}},
         {"Active notepad 09:00:00..09:00:01", "Paused 09:00:01..09:00:01 open"}},
        {"stop closes the open span at its last sample, which stop takes itself",
         {{"09:00:00", act::begin}, {"09:00:01", act::sample}, {"09:00:03", act::stop}},
         {"Active notepad 09:00:00..09:00:03"}},
        {"markAway while running",
         {{"09:00:00", act::begin}, {"09:00:01", act::sample}, {"09:00:02", act::markAway}},
         {"Active notepad 09:00:00..09:00:02", "Away 09:00:02..09:00:02 open"}},
        {"markAway while paused keeps the pause",
         {{"09:00:00", act::begin}, {"09:00:01", act::pause}, {"09:00:02", act::markAway}},
         {"Active notepad 09:00:00..09:00:01", "Paused 09:00:01..09:00:02 open"}},
        {"a failing idle probe counts as away until it reads input again",
         // 09:00 begin  :01 ok  :02 fails  :03 fails  :04 works, input now
         // [Active-------)[Away-----------------------)[Active ...
         {{"09:00:00", act::begin},
          {"09:00:01", act::sample},
          {"09:00:01", act::probeFails},
          {"09:00:02", act::sample},
          {"09:00:03", act::sample},
          {"09:00:03", act::probeWorks},
          {"09:00:04", act::sample}},
         {"Active notepad 09:00:00..09:00:01", "Away 09:00:01..09:00:04", "Active notepad 09:00:04..09:00:04 open"}},
        {"a failing idle probe leaves a pause alone; only its End moves",
         {{"09:00:00", act::begin}, {"09:00:01", act::pause}, {"09:00:01", act::probeFails}, {"09:00:09", act::sample}},
         {"Active notepad 09:00:00..09:00:01", "Paused 09:00:01..09:00:09 open"}},
        {"while suspended no sample is applied",
         {{"09:00:00", act::begin}, {"09:00:01", act::suspend}, {"09:00:05", act::sample}},
         {"Active notepad 09:00:00..09:00:00 open"}},
    };
    for (const auto& c : cases) {
        // The cases share one window, so ledger, away flags and probe are all reset. markAway
        // leaves the locked flag set, and with it the next case would have no sample applied.
        w.tracking().ledger() = ledger{};
        partAccess::setAway(w, awayReason::suspended, false);
        partAccess::setAway(w, awayReason::locked, false);
        os.lastInputReadable = true;
        play(c.steps);
        EXPECT_EQ(timeline::spans(w.tracking().ledger()), c.spans) << c.label;
    }
}

TEST_F(session, beginFromOurOwnWindowThenTheNextSampleSplits) {
    // 09:00 begin (our window in front)   09:00:01 sample (notepad in front)
    // [Active Orvane Lumbrel-------------)[Active notepad ...
    const windowHandle ours{0x77};
    os.foreground = ours;
    // The window counts as ours by its process id, so the span gets the program's own name.
    os.windowPids[ours] = os.processId;
    begin(w, task{});
    clock.set("09:00:01");
    inFront(1200, u"C:\\Windows\\notepad.exe");
    w.tracking().sample(clock.now());
    EXPECT_EQ(timeline::spans(w.tracking().ledger()), (std::vector<std::string>{"Active Orvane Lumbrel 09:00:00..09:00:01",
                                                                    "Active notepad 09:00:01..09:00:01 open"}));
    // The split opens a new span but not a new session.
    EXPECT_EQ(w.tracking().ledger().SessionStart, timeline::at("09:00:00"));
}

TEST_F(session, beginATaskCopiesItsIdAndName) {
    begin(w, task{7, "Write report", true});
    // Asserted first because the next lines dereference Current.
    ASSERT_TRUE(w.tracking().ledger().Current);
    EXPECT_EQ(w.tracking().ledger().Current->TaskID, 7);
    EXPECT_EQ(w.tracking().ledger().Current->TaskName, "Write report");
}

// The second begin drops its task and takes no sample: half an hour later the span still ends at
// 09:00:00. The save is a single one.
TEST_F(session, beginWhileRunningKeepsTheSessionButStillSavesAndRenders) {
    begin(w, task{});
    clock.set("09:30:00");
    const std::size_t savesBefore = files.created.size();
    os.log.clear();
    begin(w, task{3, "Other", false});
    EXPECT_EQ(timeline::spans(w.tracking().ledger()), std::vector<std::string>{"Active notepad 09:00:00..09:00:00 open"});
    EXPECT_EQ(w.tracking().ledger().SessionStart, timeline::at("09:00:00"));
    EXPECT_EQ(files.created.size(), savesBefore + 1);
    EXPECT_FALSE(os.calls("showWindow").empty()) << "the view is rendered again";
}

TEST_F(session, whatEachOperationSavesAndRenders) {
    const struct {
        const char* label;
        // Takes the window as an argument, so the table's lambdas need no capture.
        std::function<void(tracker&)> operation;
        bool saves;
        bool rendersView;
    } cases[] = {
        {"begin", [](tracker& r) { begin(r, task{}); }, true, true},
        {"pause", [](tracker& r) { r.tracking().pause(r.clock().now()); }, true, false},
        {"stop", [](tracker& r) { stop(r); }, true, true},
        {"markAway", [](tracker& r) { r.tracking().markAway(awayReason::locked, r.clock().now()); }, true, false},
        {"sessionMayEnd", [](tracker& r) { r.tracking().sessionMayEnd(r.clock().now()); }, true, false},
        {"sample", [](tracker& r) { r.tracking().sample(r.clock().now()); }, false, false},
    };
    for (const auto& c : cases) {
        // Runs before the counts are taken, so its own save and render are not charged to the
        // operation. For the begin case this makes the tested call a second begin on a running
        // session.
        begin(w, task{});
        // Gives the operation a second of time to record, short enough not to count as a gap.
        clock.advance(seconds(1));
        const std::size_t savesBefore = files.created.size();
        os.log.clear();
        c.operation(w);
        EXPECT_EQ(files.created.size() > savesBefore, c.saves) << c.label;
        EXPECT_EQ(!os.calls("showWindow").empty(), c.rendersView) << c.label;
        EXPECT_TRUE(os.calls("setWindowText").empty()) << c.label << ": the status is the caller's to render";
        // The next case has to begin a new session. After the stop case this is a second stop,
        // which is allowed without a session.
        stop(w);
    }
}

TEST_F(session, withoutASessionPauseAndMarkAwayDoNothingButStopStillSaves) {
    // A start time with no open span, set by hand to show that stop clears it even when there is
    // nothing to close.
    w.tracking().ledger().SessionStart = timeline::at("08:00:00");
    w.tracking().pause(clock.now());
    w.tracking().markAway(awayReason::locked, clock.now());
    EXPECT_TRUE(w.tracking().locked()) << "the machine is away whether or not a session runs";
    // Compared with empty rather than with an earlier count, so these checks need the fixture's
    // setup to leave both records empty.
    EXPECT_TRUE(os.log.empty()) << "no sample, no save, no render";
    EXPECT_TRUE(files.created.empty());

    stop(w);
    EXPECT_TRUE(w.tracking().ledger().SessionStart.isZero());
    EXPECT_EQ(files.created.size(), 1u);
    EXPECT_FALSE(os.calls("showWindow").empty());
}

// Either flag alone is enough to keep a sample out, and so is a missing session. A sample that is
// not applied must not mark the ledger for saving.
TEST_F(session, sampleSetsDirtyOnlyWhenApplied) {
    const struct {
        const char* label;
        bool open;
        bool suspended;
        bool locked;
        bool applied;
    } cases[] = {
        {"no session", false, false, false, false},
        {"running", true, false, false, true},
        {"suspended", true, true, false, false},
        {"locked", true, false, true, false},
        {"suspended and locked", true, true, true, false},
    };
    for (const auto& c : cases) {
        w.tracking().ledger() = ledger{};
        if (c.open) {
            // Opened on the ledger directly, not through begin, which would also save and render.
            w.tracking().ledger().start(clock.now(), task{}, "notepad");
        }
        // Cleared after the span is opened, so that the sample is the one thing that can set it.
        partAccess::setDirty(w, false);
        partAccess::setAway(w, awayReason::suspended, c.suspended);
        partAccess::setAway(w, awayReason::locked, c.locked);
        os.log.clear();
        w.tracking().sample(clock.now() + seconds(1));
        EXPECT_EQ(w.tracking().saves().dirty(), c.applied) << c.label;
        EXPECT_EQ(os.calls("lastInputTick").size(), c.applied ? 1u : 0u) << c.label << ": probes are read only when applied";
    }
}

// The steps build on each other and their order matters: the third has no foreground window and
// gets "excel" from the second. The name is the image's file name without folder and extension.
TEST_F(session, appKeepsTheLastKnownName) {
    const struct {
        const char* label;
        std::u16string image;  // empty: no foreground window
        std::string app;
    } steps[] = {
        {"nothing in front on the very first sample", u"", "Unknown application"},
        {"an application comes to the front", u"C:\\Tools\\excel.exe", "excel"},
        {"the foreground is lost again", u"", "excel"},
        {"another application", u"C:\\Tools\\mspaint.exe", "mspaint"},
    };
    for (const auto& s : steps) {
        if (s.image.empty()) {
            os.foreground = windowHandle{};
        } else {
            inFront(3000, s.image);
        }
        // app is asked first, as it looks at the foreground; lastApp must then give the same name.
        EXPECT_EQ(w.tracking().app(), s.app) << s.label;
        EXPECT_EQ(w.tracking().lastApp(), s.app) << s.label;
    }
}

TEST_F(session, theSessionsEndWhileLockedSavesWithoutSampling) {
    begin(w, task{});
    // Sets the flag without markAway, so the Active span stays open and no save is made before the
    // count below.
    partAccess::setAway(w, awayReason::locked, true);
    clock.set("09:00:30");
    const std::size_t savesBefore = files.created.size();
    os.log.clear();
    w.tracking().sessionMayEnd(clock.now());
    EXPECT_TRUE(os.calls("lastInputTick").empty());
    EXPECT_EQ(files.created.size(), savesBefore + 1);
    // The 30 s since the last sample are not added to the span, as the user was away for them.
    EXPECT_EQ(w.tracking().ledger().Current->End, timeline::at("09:00:00"));
}

}  // namespace
}  // namespace lumbrel::testing
