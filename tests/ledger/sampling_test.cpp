// The sampling rule, on the timelines that define it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using namespace std::chrono_literals;
using timeline::at;
using timeline::span;
using timeline::spans;

// samples     09:00 ... 09:09:59 09:10:00  09:10:01
// spans       [Active A--------)[Active B ...
TEST(Sampling, ApplicationChangeSplitsAtTheSample) {
    ledger l = timeline::sessionWith(span(kind::active, "A", "09:00:00", "09:09:59"));  // sampled every second
    l.sample(at("09:10:00"), 400ms, "A");
    EXPECT_TRUE(l.History.empty());
    l.sample(at("09:10:01"), 200ms, "B");
    ASSERT_EQ(l.History.size(), 1u);
    EXPECT_EQ(l.History[0].End, at("09:10:01"));
    EXPECT_EQ(l.Current->App, "B");
    EXPECT_EQ(l.Current->Start, at("09:10:01"));
}

struct sampleRow {
    instant when;
    duration idle;
    const char* app;
    std::vector<std::string> spansAfter;  // closed spans, then the open one
};

struct scenario {
    const char* label;
    entry open;  // the open span before the first row; no closed spans yet
    std::vector<sampleRow> rows;
};

void play(const scenario& s) {
    ledger l = timeline::sessionWith(s.open);
    for (const sampleRow& row : s.rows) {
        l.sample(row.when, row.idle, row.app);
        EXPECT_EQ(spans(l), row.spansAfter) << s.label << ", after the sample at " << timeline::clockText(row.when);
    }
}

TEST(Sampling, WorkedExamples) {
    const scenario scenarios[] = {
        // samples  ... 09:10:00 09:10:01 (app B)
        // spans    [Active A----------)[Active B ...
        {"application change",
         span(kind::active, "A", "09:00:00", "09:09:59"),
         {
             {at("09:10:00"), 400ms, "A", {"Active A 09:00:00..09:10:00 open"}},
             {at("09:10:01"), 200ms, "B", {"Active A 09:00:00..09:10:01", "Active B 09:10:01..09:10:01 open"}},
         }},
        // input    09:20:00 (last)                         09:40:00.5
        // samples  09:24:59  09:25:00      09:32:00          09:40:01
        // spans    [Active B-)[Idle----------------------)[Active B ...
        {"going idle and coming back",
         span(kind::active, "B", "09:10:01", "09:24:58"),
         {
             {at("09:24:59"), 299s, "B", {"Active B 09:10:01..09:24:59 open"}},
             {at("09:25:00"), 300s, "B", {"Active B 09:10:01..09:25:00", "Idle 09:25:00..09:25:00 open"}},
             {at("09:32:00"), 720s, "B", {"Active B 09:10:01..09:25:00", "Idle 09:25:00..09:32:00 open"}},
             {at("09:40:01"), 500ms, "B",
              {"Active B 09:10:01..09:25:00", "Idle 09:25:00..09:40:00.5", "Active B 09:40:00.5..09:40:01 open"}},
         }},
        // samples  09:24:59  (09:25:00 missed)  09:25:01 idle 301 s
        // spans    [Active B--)[Idle ...        the five-minute point, not the sample
        {"missed five-minute sample",
         span(kind::active, "B", "09:10:01", "09:24:59"),
         {
             {at("09:25:01"), 301s, "B", {"Active B 09:10:01..09:25:00", "Idle 09:25:00..09:25:01 open"}},
         }},
        // samples  10:00:00 ......... 10:00:30 (idle 2 s)
        // spans    [Active B)[Away---)[Active B ...
        {"a gap of 30 seconds",
         span(kind::active, "B", "09:40:00.5", "10:00:00"),
         {
             {at("10:00:30"), 2s, "B",
              {"Active B 09:40:00.5..10:00:00", "Away 10:00:00..10:00:30", "Active B 10:00:30..10:00:30 open"}},
         }},
        // samples  11:00:00 ............ 12:00:00 (idle 60 min)  12:00:01 (idle 0.2 s)
        // spans    [Active B)[Away------------------------------)[Active B ...
        {"a long gap while away",
         span(kind::active, "B", "10:00:30", "11:00:00"),
         {
             {at("12:00:00"), 60min, "B", {"Active B 10:00:30..11:00:00", "Away 11:00:00..12:00:00 open"}},
             {at("12:00:01"), 200ms, "B",
              {"Active B 10:00:30..11:00:00", "Away 11:00:00..12:00:01", "Active B 12:00:01..12:00:01 open"}},
         }},
    };
    for (const scenario& s : scenarios) {
        play(s);
    }
}

TEST(Sampling, GapAndIdleLimitsAreExact) {
    const scenario scenarios[] = {
        // samples  10:00:00  10:00:05 (5 s: no gap)  10:00:10.000000001 (5 s + 1 ns: a gap)
        // spans    [Active B--------------------------)[Away---)[Active B ...
        {"five seconds is no gap, one nanosecond more is",
         span(kind::active, "B", "09:40:00", "10:00:00"),
         {
             {at("10:00:05"), 1s, "B", {"Active B 09:40:00..10:00:05 open"}},
             {at("10:00:10.000000001"), 1s, "B",
              {"Active B 09:40:00..10:00:05", "Away 10:00:05..10:00:10.000000001",
               "Active B 10:00:10.000000001..10:00:10.000000001 open"}},
         }},
        // samples  09:05:00 (idle 299.999 s)  09:05:01 (idle 300 s)
        // spans    [Active A-------------------)[Idle ...   idle from the sample itself
        {"exactly five minutes of idle time is idle, 299.999 s is not",
         span(kind::active, "A", "09:00:00", "09:04:59"),
         {
             {at("09:05:00"), 299'999ms, "A", {"Active A 09:00:00..09:05:00 open"}},
             {at("09:05:01"), 300s, "A", {"Active A 09:00:00..09:05:01", "Idle 09:05:01..09:05:01 open"}},
         }},
        // samples  10:00:00 ..... 10:10:00 (600 s)  10:10:01 (300 s)  10:10:02 (299.999 s, app C)
        // spans    [Active A)[Away---------------------------------------)[Active C ...
        {"away stays while idle time is five minutes or more",
         span(kind::active, "A", "09:00:00", "10:00:00"),
         {
             {at("10:10:00"), 600s, "A", {"Active A 09:00:00..10:00:00", "Away 10:00:00..10:10:00 open"}},
             {at("10:10:01"), 300s, "A", {"Active A 09:00:00..10:00:00", "Away 10:00:00..10:10:01 open"}},
             {at("10:10:02"), 299'999ms, "C",
              {"Active A 09:00:00..10:00:00", "Away 10:00:00..10:10:02", "Active C 10:10:02..10:10:02 open"}},
         }},
    };
    for (const scenario& s : scenarios) {
        play(s);
    }
}

// Switch instants before the open span's Start drop that span; the next one takes over its Start.
TEST(Sampling, SwitchesBeforeTheOpenSpanStartDropIt) {
    const scenario scenarios[] = {
        // idle since    09:24:57   the Idle span only began at 09:25:00
        // samples               09:25:01  09:25:02 (idle 5 s)
        // spans                 [Active B ...      (no Idle span recorded)
        {"input returns before the idle span began",
         span(kind::idle, "", "09:25:00", "09:25:01"),
         {
             {at("09:25:02"), 5s, "B", {"Active B 09:25:00..09:25:02 open"}},
         }},
        {"input returns exactly when the idle span began",
         span(kind::idle, "", "09:25:00", "09:25:01"),
         {
             {at("09:25:03"), 3s, "B", {"Active B 09:25:00..09:25:03 open"}},
         }},
        // five-minute point 09:08:23, before the Active span began at 09:10:01
        // samples  09:10:01  09:10:02  09:10:03 (idle 400 s)
        // spans    [Idle ...            (no Active span recorded)
        {"five-minute point before the active span began",
         span(kind::active, "B", "09:10:01", "09:10:02"),
         {
             {at("09:10:03"), 400s, "B", {"Idle 09:10:01..09:10:03 open"}},
         }},
        // samples  09:00:00 (start, no sample since)  09:00:10
        // spans    [Away----------------------------)[Active A ...
        {"a gap before the first sample",
         span(kind::active, "A", "09:00:00", "09:00:00"),
         {
             {at("09:00:10"), 1s, "A", {"Away 09:00:00..09:00:10", "Active A 09:00:10..09:00:10 open"}},
         }},
    };
    for (const scenario& s : scenarios) {
        play(s);
    }
}

TEST(Sampling, OnlyActiveSpansSeeGapsAndOnlyActiveSpansRecordApplications) {
    const scenario scenarios[] = {
        // samples  09:10:00 ......... 10:00:00 (idle 2 s)
        // spans    [Idle-------------------)[Active B ...   (no Away: the span was not running)
        {"gap while idle, input returns after it",
         span(kind::idle, "", "09:00:00", "09:10:00"),
         {
             {at("10:00:00"), 2s, "B", {"Idle 09:00:00..09:59:58", "Active B 09:59:58..10:00:00 open"}},
         }},
        {"gap while idle, still idle",
         span(kind::idle, "", "09:00:00", "09:10:00"),
         {
             {at("10:00:00"), 3600s, "B", {"Idle 09:00:00..10:00:00 open"}},
         }},
        {"gap while away, still idle",
         span(kind::away, "", "09:00:00", "09:10:00"),
         {
             {at("10:00:00"), 3600s, "B", {"Away 09:00:00..10:00:00 open"}},
         }},
        // samples  09:30:00  09:30:01 (app C, idle)  09:30:02 (app C, input)
        // spans    [Idle----------------------------)[Active C ...
        {"application change while idle",
         span(kind::idle, "", "09:25:00", "09:30:00"),
         {
             {at("09:30:01"), 601s, "C", {"Idle 09:25:00..09:30:01 open"}},
             {at("09:30:02"), 1s, "C", {"Idle 09:25:00..09:30:01", "Active C 09:30:01..09:30:02 open"}},
         }},
        {"application change while away",
         span(kind::away, "", "09:25:00", "09:30:00"),
         {
             {at("09:30:01"), 601s, "C", {"Away 09:25:00..09:30:01 open"}},
             {at("09:30:02"), 1s, "C", {"Away 09:25:00..09:30:02", "Active C 09:30:02..09:30:02 open"}},
         }},
        // samples  09:00:00  09:00:01  ..gap..  09:10:00 (idle 600 s)  09:10:01 (app C)
        // spans    [Paused ------------------------------------------------------- ...
        {"paused ignores applications, idle time and gaps",
         span(kind::paused, "", "09:00:00", "09:00:00"),
         {
             {at("09:00:01"), 0s, "B", {"Paused 09:00:00..09:00:01 open"}},
             {at("09:10:00"), 600s, "B", {"Paused 09:00:00..09:10:00 open"}},
             {at("09:10:01"), 300s, "C", {"Paused 09:00:00..09:10:01 open"}},
             {at("09:10:02"), 1s, "C", {"Paused 09:00:00..09:10:02 open"}},
         }},
    };
    for (const scenario& s : scenarios) {
        play(s);
    }
}

// A sample older than the open span's End changes nothing, not even End; one at End is applied.
TEST(Sampling, SamplesBeforeTheLastOneAreIgnored) {
    play({"late samples",
          span(kind::active, "A", "09:00:00", "09:10:00"),
          {
              {at("09:09:59"), 0s, "B", {"Active A 09:00:00..09:10:00 open"}},
              {at("09:09:00"), 600s, "A", {"Active A 09:00:00..09:10:00 open"}},
              {at("09:10:00"), 0s, "B", {"Active A 09:00:00..09:10:00", "Active B 09:10:00..09:10:00 open"}},
          }});
}

TEST(Sampling, WithoutAnOpenSpanNothingHappens) {
    ledger l;
    l.History.push_back(span(kind::active, "A", "09:00:00", "09:10:00"));
    l.sample(at("09:10:01"), 0s, "B");
    l.sample(at("09:20:00"), 600s, "B");
    EXPECT_EQ(spans(l), std::vector<std::string>{"Active A 09:00:00..09:10:00"});
}

// The monotonic reading decides: a change of the system clock neither creates a gap nor stops
// sampling, and time that passed on the monotonic clock is a gap whatever the wall clock says.
// (Times here are monotonic; a change of the wall clock splits the span, see below.)
TEST(Sampling, TheMonotonicReadingDecidesOverTheWallClock) {
    using timeline::wallShifted;
    const scenario scenarios[] = {
        // wall     09:10:00  08:10:01  08:10:02      (clock set back an hour)
        // mono     09:10:00  09:10:01  09:10:02
        // spans    [Active A)[Active A-)[Active B ...
        {"wall clock set back an hour",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {
             {wallShifted(at("09:10:01"), -1h), 0s, "A",
              {"Active A 09:00:00..09:10:00", "Active A 09:10:00..09:10:01 open"}},
             {wallShifted(at("09:10:02"), -1h), 0s, "B",
              {"Active A 09:00:00..09:10:00", "Active A 09:10:00..09:10:02", "Active B 09:10:02..09:10:02 open"}},
         }},
        {"wall clock set forward an hour",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {
             {wallShifted(at("09:10:01"), 1h), 0s, "A",
              {"Active A 09:00:00..09:10:00", "Active A 09:10:00..09:10:01 open"}},
         }},
        // wall     09:10:00  09:10:01
        // mono     09:10:00  09:11:00   a minute passed that the wall clock does not show: a clock
        //                               that ran fast, set back 59 s, whose last 59 s were not real
        // spans    [Active A)[Away---)[Active A ...
        {"monotonic time passed, wall clock did not",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {
             {wallShifted(at("09:11:00"), -59s), 0s, "A",
              {"Active A 09:00:00..09:09:01", "Away 09:10:00..09:11:00", "Active A 09:11:00..09:11:00 open"}},
         }},
    };
    for (const scenario& s : scenarios) {
        play(s);
    }
}

// The time of day of an instant's wall clock, as the history file holds it.
std::string wallText(const instant& t) {
    const civil c = civilOf(t);
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(c.hour),
                  static_cast<long long>(c.minute), static_cast<long long>(c.second));
    std::string out = text;
    if (c.nanos != 0) {
        std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(c.nanos));
        out += text;
        while (out.back() == '0') {
            out.pop_back();
        }
    }
    return out;
}

std::vector<std::string> wallSpans(const ledger& l) {
    std::vector<std::string> out;
    const spanView all = l.entries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const entry& e = all[i];
        std::string text = std::string(kindText(e.Kind)) + (e.App.empty() ? "" : " " + e.App) + " " + wallText(e.Start) + ".." + wallText(e.End);
        out.push_back(i + 1 == all.size() && l.Current ? text + " open" : text);
    }
    return out;
}

// A change of the wall clock while a span runs splits it at the last sample before the change:
// the span ends there on the old wall clock and continues from the same moment on the new one.
// Every span then runs forwards on its own wall clock, for exactly the time that passed, which
// is what the history file keeps. A wall clock that drifts or is slewed is no change: see
// clock_drift_test.cpp.
TEST(Sampling, AWallClockChangeSplitsTheSpan) {
    using timeline::wallOnly;
    using timeline::wallShifted;
    struct sampleAt {
        instant when;
        duration idle;
        const char* app;
    };
    const struct {
        const char* label;
        entry open;
        std::vector<sampleAt> samples;
        std::vector<std::string> wallAfter;  // closed spans, then the open one, by wall clock
        duration repeated{0};                // wall-clock time the step back took off a span
    } cases[] = {
        // wall  09:00 .. 09:10:00 | 08:10:01  08:10:02
        {"set back an hour",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), -1h), 0s, "A"}, {wallShifted(at("09:10:02"), -1h), 0s, "B"}},
         {"Active A 09:00:00..09:10:00", "Active A 08:10:00..08:10:02", "Active B 08:10:02..08:10:02 open"}},
        {"set forward an hour",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), 1h), 0s, "A"}},
         {"Active A 09:00:00..09:10:00", "Active A 10:10:00..10:10:01 open"}},
        {"set forward by a second and a half",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), 1500ms), 0s, "A"}},
         {"Active A 09:00:00..09:10:00", "Active A 09:10:01.5..09:10:02.5 open"}},
        {"set back by a second and a half",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), -1500ms), 0s, "A"}},
         {"Active A 09:00:00..09:09:58.5", "Active A 09:09:58.5..09:09:59.5 open"},
         1500ms},
        {"set back while idle, then input returns",
         span(kind::idle, "", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), -1h), 601s, "A"}, {wallShifted(at("09:10:05"), -1h), 2s, "A"}},
         {"Idle 09:00:00..09:10:00", "Idle 08:10:00..08:10:03", "Active A 08:10:03..08:10:05 open"}},
        {"set back while paused",
         span(kind::paused, "", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), -1h), 0s, "A"}},
         {"Paused 09:00:00..09:10:00", "Paused 08:10:00..08:10:01 open"}},
        // Half an hour asleep, and the wall clock corrected by two hours on waking.
        {"set forward during a sleep",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:40:00"), 2h), 1s, "A"}},
         {"Active A 09:00:00..09:10:00", "Away 11:10:00..11:40:00", "Active A 11:40:00..11:40:00 open"}},
        {"set back right after the start",
         span(kind::active, "A", "09:10:00", "09:10:00"),
         {{wallShifted(at("09:10:01"), -1h), 0s, "A"}},
         {"Active A 08:10:00..08:10:01 open"}},
        {"a sample before the last one is still ignored",
         span(kind::active, "A", "09:00:00", "09:10:00"),
         {{wallShifted(at("09:09:59"), 1h), 0s, "B"}},
         {"Active A 09:00:00..09:10:00 open"}},
    };
    for (const auto& c : cases) {
        ledger l = timeline::sessionWith(c.open);
        for (const sampleAt& s : c.samples) {
            l.sample(s.when, s.idle, s.app);
        }
        EXPECT_EQ(wallSpans(l), c.wallAfter) << c.label;

        // Each span runs forwards on its wall clock for the time that passed, and the spans
        // together cover the session without overlap in monotonic time, and without gap but the
        // seconds a step back repeated.
        duration tracked{0};
        for (const entry& e : l.entries()) {
            EXPECT_LE(wallOnly(e.Start), wallOnly(e.End)) << c.label << ": " << timeline::describe(e);
            EXPECT_EQ(wallOnly(e.End) - wallOnly(e.Start), e.End - e.Start) << c.label << ": " << timeline::describe(e);
            tracked += e.End - e.Start;
        }
        EXPECT_EQ(tracked + c.repeated, l.Current->End - c.open.Start) << c.label;
    }
}

// A clock that ran fast and is set straight back (as time synchronisation does when it is off by
// more than a second) would repeat the end of the open span. A step back shorter than that span
// ends it where the continued span starts on the new wall clock; a longer step leaves it whole.
//
// wall     09:00:00 ........ 09:10:00 | 09:09:59 (two seconds back, one second later)
// spans    [Active A--------)09:09:58 [Active A 09:09:58..09:09:59 open
TEST(Sampling, AStepBackShorterThanTheSpanEndsItWhereTheNextStarts) {
    using timeline::wallOnly;
    using timeline::wallShifted;
    const struct {
        const char* label;
        entry open;
        duration step;
        std::vector<std::string> wallAfter;
    } cases[] = {
        {"two seconds back", span(kind::active, "A", "09:00:00", "09:10:00"), -2s,
         {"Active A 09:00:00..09:09:58", "Active A 09:09:58..09:09:59 open"}},
        {"half a minute back", span(kind::active, "A", "09:00:00", "09:10:00"), -30s,
         {"Active A 09:00:00..09:09:30", "Active A 09:09:30..09:09:31 open"}},
        {"half a minute back while idle", span(kind::idle, "", "09:00:00", "09:10:00"), -30s,
         {"Idle 09:00:00..09:09:30", "Idle 09:09:30..09:09:31 open"}},
        // Longer than the span: the time before it is repeated too, and the span stays whole.
        {"an hour back", span(kind::active, "A", "09:00:00", "09:10:00"), -1h,
         {"Active A 09:00:00..09:10:00", "Active A 08:10:00..08:10:01 open"}},
        {"half a minute back on a span of twenty seconds", span(kind::active, "A", "09:09:40", "09:10:00"), -30s,
         {"Active A 09:09:40..09:10:00", "Active A 09:09:30..09:09:31 open"}},
        {"exactly the span's length back", span(kind::active, "A", "09:09:30", "09:10:00"), -30s,
         {"Active A 09:09:30..09:10:00", "Active A 09:09:30..09:09:31 open"}},
    };
    for (const auto& c : cases) {
        ledger l = timeline::sessionWith(c.open);
        l.sample(wallShifted(at("09:10:01"), c.step), c.open.Kind == kind::idle ? 610s : 0s, "A");
        EXPECT_EQ(wallSpans(l), c.wallAfter) << c.label;
        // The span is as long in memory as in the file, which holds wall clocks only, so the
        // status line and a report read from the file agree.
        ASSERT_EQ(l.History.size(), 1u) << c.label;
        const entry closed = l.History[0];
        EXPECT_EQ(closed.End - closed.Start, wallOnly(closed.End) - wallOnly(closed.Start)) << c.label;
        EXPECT_LE(closed.End, l.Current->Start) << c.label << ", by the monotonic clock";
    }
}

// A long, varied stream of samples keeps the ledger's invariants after every sample: closed spans
// end after they start and follow each other without gap or overlap from the session start, the
// open span ends at the last applied sample, and the Kind follows the latest idle time.
TEST(Sampling, InvariantsHoldOverALongVariedStream) {
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    const auto next = [&seed](std::uint64_t bound) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % bound;
    };
    const duration steps[] = {1s, 1s, 1s, 1s, 0s, 5s, 5s + 1ns, 30s, 1h, -1s, 700ms};
    const duration idles[] = {0s, 200ms, 2s, 299'999ms, 300s, 301s, 600s, 1h};
    const char* apps[] = {"A", "B", "C"};

    const instant sessionStart = at("08:00:00");
    ledger l;
    l.start(sessionStart, task{7, "Report", false}, "A");
    instant lastApplied = sessionStart;
    for (int n = 0; n < 20'000; ++n) {
        const instant when = lastApplied + steps[next(std::size(steps))];
        const duration idle = idles[next(std::size(idles))];
        const std::string app = apps[next(std::size(apps))];
        const std::size_t closedBefore = l.History.size();
        const bool ignored = when < lastApplied;
        if (!ignored && next(50) == 0) {
            // Pausing and resuming, as the session operations do between samples.
            l.switchTo(when, l.Current->Kind == kind::paused ? kind::active : kind::paused,
                       l.Current->Kind == kind::paused ? std::string_view(app) : std::string_view());
        }
        const bool paused = l.Current->Kind == kind::paused;
        l.sample(when, idle, app);
        if (!ignored) {
            lastApplied = when;
        }

        SCOPED_TRACE("sample " + std::to_string(n) + " at " + timeline::clockText(when));
        ASSERT_TRUE(l.Current.has_value());
        ASSERT_EQ(l.Current->End, lastApplied);
        ASSERT_LE(l.History.size(), closedBefore + 3);
        instant expectedStart = sessionStart;
        for (std::size_t i = closedBefore > 0 ? closedBefore - 1 : 0; i < l.History.size(); ++i) {
            const entry& e = l.History[i];
            if (i > 0) {
                expectedStart = l.History[i - 1].End;
            }
            ASSERT_EQ(e.Start, expectedStart) << "span " << i;
            ASSERT_LT(e.Start, e.End) << "span " << i;
            ASSERT_EQ(e.TaskID, 7);
            ASSERT_EQ(e.App.empty(), e.Kind != kind::active) << "span " << i;
        }
        ASSERT_EQ(l.Current->Start, l.History.empty() ? sessionStart : l.History.back().End);
        ASSERT_LE(l.Current->Start, l.Current->End);
        ASSERT_EQ(l.Current->App.empty(), l.Current->Kind != kind::active);
        ASSERT_EQ(l.Current->TaskName, "Report");
        if (paused || ignored) {
            continue;
        }
        if (idle < idleLimit) {
            ASSERT_EQ(l.Current->Kind, kind::active);
            ASSERT_EQ(l.Current->App, app);
        } else {
            ASSERT_TRUE(l.Current->Kind == kind::idle || l.Current->Kind == kind::away) << l.Current->Kind;
        }
    }
}

}  // namespace
}  // namespace lumbrel

namespace lumbrel {
namespace {

// Time that the caller spent on its own work (busy until the given moment) is no gap; a gap is
// counted from the later of the last sample and that moment, and away time starts there.
TEST(Sampling, TimeTheCallerWasBusyIsNoGap) {
    const struct {
        const char* label;
        const char* busyUntil;  // "" for none
        const char* sampleAt;
        std::vector<std::string> spansAfter;
    } cases[] = {
        // samples  09:10:00 [busy until 09:10:06] 09:10:07
        // spans    [Active A -------------------------------- open
        {"busy six seconds, sampled a second later", "09:10:06", "09:10:07", {"Active A 09:00:00..09:10:07 open"}},
        // samples  09:10:00 [busy until 09:10:06]          09:10:30
        // spans    [Active A ------------------)[Away-----)[Active A
        {"busy, then a gap of its own", "09:10:06", "09:10:30",
         {"Active A 09:00:00..09:10:06", "Away 09:10:06..09:10:30", "Active A 09:10:30..09:10:30 open"}},
        {"busy before the last sample counts for nothing", "09:09:59", "09:10:06",
         {"Active A 09:00:00..09:10:00", "Away 09:10:00..09:10:06", "Active A 09:10:06..09:10:06 open"}},
        {"busy until after the sample counts for nothing", "09:10:07", "09:10:06",
         {"Active A 09:00:00..09:10:00", "Away 09:10:00..09:10:06", "Active A 09:10:06..09:10:06 open"}},
        {"no busy time", "", "09:10:06",
         {"Active A 09:00:00..09:10:00", "Away 09:10:00..09:10:06", "Active A 09:10:06..09:10:06 open"}},
    };
    for (const auto& c : cases) {
        ledger l = timeline::sessionWith(timeline::span(kind::active, "A", "09:00:00", "09:10:00"));
        const instant busy = *c.busyUntil == '\0' ? instant::zero() : timeline::at(c.busyUntil);
        l.sample(timeline::at(c.sampleAt), 0s, "A", busy);
        EXPECT_EQ(timeline::spans(l), c.spansAfter) << c.label;
    }
}

}  // namespace
}  // namespace lumbrel
