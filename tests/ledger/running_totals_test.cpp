// The figures that skip most of the history: a period's spans found by search, and the running
// totals of the timer. Each is held against a full scan of every span, which a view without the
// order of its closed spans does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ledger/csv.h"
#include "ledger/periods.h"
#include "ledger/reports.h"
#include "ledger/running_totals.h"
#include "tests/ledger/recording_sink.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using namespace timeline;
using testing::recordingSink;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

spanView fullScan(const ledger& l) {
    return spanView(l.History, l.Current, nullptr);
}

entry spanOf(const instant& start, const instant& end, spanKind k = kind::active, std::int64_t taskId = 0) {
    entry e;
    e.Start = start;
    e.End = end;
    e.TaskID = taskId;
    e.TaskName = taskId == 0 ? "" : "Task " + std::to_string(taskId);
    e.Kind = k;
    e.App = k == kind::active ? "app" + std::to_string(taskId) : "";
    return e;
}

// As read from the history file: no monotonic readings.
instant plain(instant t) {
    t.hasMono = false;
    t.mono = 0;
    return t;
}

void expectSameTotals(const activeIdle& got, const activeIdle& want, const std::string& where) {
    EXPECT_EQ(got.active.count(), want.active.count()) << where;
    EXPECT_EQ(got.idle.count(), want.idle.count()) << where;
}

// A ledger ticking like the tracker's timer: today's totals and the session's, kept by running
// totals, checked against full scans after every step.
struct ticking {
    ledger l;
    runningTotals today;
    runningTotals session;
    instant sessionStart = instant::zero();
    std::int64_t sessionTask = 0;
    std::string label;

    void add(const entry& e) { l.History.push_back(e); }

    void check(const instant& now, const std::string& where) {
        const spanView fast = l.entries();
        const spanView full = fullScan(l);
        const periodBounds day = bounds(period::day, now, 0);
        expectSameTotals(today.period(fast, day.start, day.end, -1), totals(full, day.start, day.end, -1),
                         label + ", today, " + where);
        if (!sessionStart.isZero()) {
            const activeIdle expected = totals(full, sessionStart, now, sessionTask);
            expectSameTotals(session.upTo(fast, sessionStart, now, sessionTask), expected, label + ", session, " + where);
            expectSameTotals(totals(fast, sessionStart, now, sessionTask), expected,
                             label + ", session searched, " + where);
        }
    }

    // The open span running from `from`, sampled every `step` up to `until`, checked each time.
    void track(const instant& from, const instant& until, duration step) {
        for (instant now = from; !(until < now); now = now + step) {
            l.Current = spanOf(from, now, kind::active, sessionTask);
            check(now, "tick at " + clockText(now));
        }
    }
};

struct scenario {
    const char* label;
    std::function<void(ticking&)> run;
};

TEST(RunningTotals, GiveTheFullScansFiguresAcrossPeriodChangesAndClockChanges) {
    const scenario cases[] = {
        {"a span straddling the day's start",
         [](ticking& t) {
             t.add(spanOf(at("23:50:00") - hours(24), at("00:10:00")));
             t.add(spanOf(at("00:10:00"), at("00:20:00"), kind::idle));
             t.check(at("00:30:00"), "after both");
         }},
        {"the day changes at midnight while a span is open",
         [](ticking& t) {
             t.add(spanOf(at("20:00:00") - hours(24), at("23:59:00") - hours(24)));
             t.sessionStart = at("23:59:00") - hours(24);
             t.track(at("23:59:00") - hours(24), at("00:01:00"), seconds(7));
             t.add(spanOf(at("23:59:00") - hours(24), at("00:01:00")));
             t.l.Current.reset();
             t.check(at("00:01:30"), "after the span closed");
         }},
        {"spans out of time order after the clock was set back",
         [](ticking& t) {
             t.add(spanOf(at("10:00:00"), at("11:00:00")));
             t.check(at("11:00:01"), "before the change");
             // The wall clock goes back two hours; the monotonic one runs on.
             const instant back = wallShifted(at("11:00:01"), -hours(2));
             t.sessionStart = back;
             t.add(spanOf(back, wallShifted(at("11:30:00"), -hours(2))));
             t.check(wallShifted(at("11:30:01"), -hours(2)), "after the change");
             t.track(wallShifted(at("11:30:01"), -hours(2)), wallShifted(at("11:31:00"), -hours(2)), seconds(13));
         }},
        {"spans read from the file that lie after the clock's time",
         [](ticking& t) {
             t.add(spanOf(plain(at("14:00:00")), plain(at("15:00:00"))));
             t.add(spanOf(plain(at("15:00:00")), plain(at("16:00:00")), kind::idle));
             t.sessionStart = at("13:00:00");
             // The session runs into the spans that were written with a later clock.
             for (const char* now : {"13:00:00", "14:30:00", "15:10:00", "16:00:00", "16:00:01", "18:00:00"}) {
                 t.check(at(now), now);
             }
         }},
        {"a session across a setting back of the clock, over a span from the file",
         [](ticking& t) {
             // The session's bounds compare by their monotonic readings, the file's span by the
             // wall clock: a full scan then counts the whole session against that span.
             t.add(spanOf(plain(at("07:00:00")), plain(at("09:00:00"))));
             t.sessionStart = at("09:30:00");
             t.check(at("09:40:00"), "before the change");
             t.check(wallShifted(at("10:00:00"), -hours(2)), "after the change");
             t.check(wallShifted(at("10:10:00"), -hours(2)), "a tick later");
         }},
        {"a session starts, stops and another starts for a task",
         [](ticking& t) {
             t.add(spanOf(plain(at("08:00:00")), plain(at("09:00:00")), kind::active, 1));
             t.sessionStart = at("09:30:00");
             t.sessionTask = 0;
             t.track(at("09:30:00"), at("09:31:00"), seconds(20));
             t.add(spanOf(at("09:30:00"), at("09:31:00")));
             t.l.Current.reset();
             t.sessionStart = at("10:00:00");
             t.sessionTask = 1;
             t.track(at("10:00:00"), at("10:01:00"), seconds(20));
         }},
        {"a reload gives spans without monotonic readings, then a shorter history",
         [](ticking& t) {
             t.add(spanOf(at("09:00:00"), at("10:00:00")));
             t.add(spanOf(at("10:00:00"), at("10:30:00"), kind::idle));
             t.sessionStart = at("09:00:00");
             t.check(at("10:30:01"), "before the reload");
             ledger reloaded;
             for (const entry& e : t.l.History) {
                 reloaded.History.push_back(spanOf(plain(e.Start), plain(e.End), e.Kind, e.TaskID));
             }
             reloaded.History.push_back(spanOf(plain(at("10:30:00")), plain(at("10:40:00"))));
             t.l = reloaded;
             t.check(at("10:40:01"), "after the reload");
             t.l = ledger{};
             t.add(spanOf(at("10:41:00"), at("10:42:00")));
             t.check(at("10:42:01"), "after a shorter history");
         }},
        {"a span closed at the very instant of the tick",
         [](ticking& t) {
             t.sessionStart = at("09:00:00");
             t.add(spanOf(at("09:00:00"), at("09:00:05")));
             t.check(at("09:00:05"), "the tick that closed it");
             t.check(at("09:00:06"), "the tick after");
         }},
    };
    for (const scenario& c : cases) {
        ticking t;
        t.label = c.label;
        c.run(t);
    }
}

// The history of a tracker over many days, with what goes wrong in real use: steps of the wall
// clock both ways, overlapping and empty spans, a history reloaded from the file, spans with a
// reading at one end only, sessions starting and ending. Every figure is compared with a full scan.
class randomHistory {
public:
    // `disorder` in thousandths: how often the clock is set and a span overlaps those before it.
    // Without it the spans stay in time order and the figures come from the search.
    randomHistory(std::uint64_t seed, int disorder) : random_(seed), disorder_(disorder) {}

    void step(ticking& t) {
        const int what = pick(1000);
        clock_ = clock_ + seconds(1 + pick(900));
        if (what < disorder_) {
            // The wall clock is set: monotonic readings run on.
            clock_ = wallShifted(clock_, hours(pick(61) - 30) + minutes(pick(60)));
        } else if (what < 30) {
            reload(t);
        } else if (what < 50) {
            t.sessionStart = pick(4) == 0 ? instant::zero() : clock_;
            t.sessionTask = pick(3);
        }
        if (pick(3) != 0) {
            instant start = lastEnd_;
            if (pick(1000) < disorder_) {
                start = start - minutes(pick(120));  // overlaps the spans before
            }
            entry e = spanOf(start, clock_, kinds[pick(4)], pick(3));
            if (pick(1000) < disorder_ / 4) {
                e.Start = plain(e.Start);  // a span continued from the file
            }
            if (!timed_) {
                e.Start = plain(e.Start);
                e.End = plain(e.End);
            }
            t.add(e);
            lastEnd_ = clock_;
        }
        if (pick(2) == 0) {
            t.l.Current = spanOf(lastEnd_, clock_, kind::active, t.sessionTask);
        } else {
            t.l.Current.reset();
        }
        if (pick(50) == 0) {
            timed_ = true;
        }
    }

    instant now() const { return clock_; }

    // A period around now, with or without monotonic readings at its bounds.
    periodBounds anyPeriod() {
        periodBounds p{clock_ - minutes(pick(3000)), clock_ + minutes(pick(200) - 100)};
        if (pick(4) == 0) {
            p.end = wallShifted(p.end, -hours(pick(48)));  // the clock was set back within the period
        }
        if (pick(2) == 0) {
            p.start = plain(p.start);
            p.end = plain(p.end);
        }
        return p;
    }

    int pick(int below) { return static_cast<int>(random_() % static_cast<std::uint64_t>(below)); }

private:
    void reload(ticking& t) {
        ledger reloaded;
        for (const entry& e : t.l.History) {
            entry copy = e;
            copy.Start = plain(copy.Start);
            copy.End = plain(copy.End);
            reloaded.History.push_back(copy);
        }
        t.l = reloaded;
        t.sessionStart = instant::zero();
        timed_ = false;
    }

    static constexpr spanKind kinds[] = {kind::active, kind::active, kind::idle, kind::away};
    std::mt19937_64 random_;
    instant clock_ = at("06:00:00");
    instant lastEnd_ = at("06:00:00");
    bool timed_ = false;
    int disorder_;
};

TEST(RunningTotals, MatchTheFullScanOverRandomHistories) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        randomHistory history(seed, static_cast<int>(seed % 3) * 10);
        ticking t;
        for (int i = 0; i < 400; ++i) {
            history.step(t);
            t.label = "seed " + std::to_string(seed) + ", step " + std::to_string(i);
            t.check(history.now(), "now " + formatRfc3339(history.now()));
            const periodBounds p = history.anyPeriod();
            const std::int64_t task = history.pick(4) - 1;
            expectSameTotals(totals(t.l.entries(), p.start, p.end, task), totals(fullScan(t.l), p.start, p.end, task),
                             t.label + ", a period from " + formatRfc3339(p.start) + " to " + formatRfc3339(p.end));
        }
    }
}

// The report views and the export over random histories: the same text whether or not the
// period's spans are found by search.
TEST(PeriodSearch, ReportsAndExportMatchTheFullScanOverRandomHistories) {
    for (std::uint64_t seed = 100; seed < 106; ++seed) {
        randomHistory history(seed, static_cast<int>(seed % 3) * 10);
        ticking t;
        for (int i = 0; i < 300; ++i) {
            history.step(t);
            if (i % 10 != 0) {
                continue;
            }
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(i);
            for (const period kind : {period::day, period::week, period::month}) {
                for (const reportView view : {reportView::hours, reportView::appUsage, reportView::activity}) {
                    EXPECT_EQ(reportLines(t.l.entries(), kind, 0, view, history.now()),
                              reportLines(fullScan(t.l), kind, 0, view, history.now()))
                        << where << ", period " << static_cast<int>(kind) << ", view " << static_cast<int>(view);
                }
            }
            const periodBounds p = bounds(period::day, history.now(), 0);
            recordingSink fast;
            recordingSink full;
            ASSERT_TRUE(makeCSV(fast, t.l.entries(), p.start, p.end).ok());
            ASSERT_TRUE(makeCSV(full, fullScan(t.l), p.start, p.end).ok());
            EXPECT_EQ(fast.text(), full.text()) << where;
        }
    }
}

// Each setting back of the clock starts a new run of spans in order; with many runs the search
// gives way to the full scan, and the figures stay the same either way.
TEST(PeriodSearch, RunsOfSpansInOrderAfterEachSettingBack) {
    for (const int settings : {1, 5, 40}) {
        ledger l;
        for (int run = 0; run <= settings; ++run) {
            // Each run goes back half an hour and adds an hour: the runs overlap one another.
            const instant runStart = plain(at("08:00:00") + minutes(30 * run) - hours(2) * (run % 2));
            for (int k = 0; k < 4; ++k) {
                l.History.push_back(spanOf(runStart + minutes(15 * k), runStart + minutes(15 * k + 10),
                                           k == 3 ? kind::idle : kind::active));
            }
        }
        for (const char* from : {"00:00:00", "07:30:00", "09:05:00", "12:00:00"}) {
            const instant start = plain(at(from));
            const instant end = start + hours(3);
            const std::string where = std::to_string(settings) + " settings, from " + from;
            expectSameTotals(totals(l.entries(), start, end, -1), totals(fullScan(l), start, end, -1), where);
            EXPECT_EQ(reportLines(l.entries(), period::day, 0, reportView::activity, at(from)),
                      reportLines(fullScan(l), period::day, 0, reportView::activity, at(from)))
                << where;
        }
    }
}

// A span that starts after the one before but ends before it (written with the clock set back
// meanwhile) breaks the order of the Ends, though not of the Starts.
TEST(PeriodSearch, ASpanInsideTheOneBefore) {
    ledger l;
    l.History.push_back(spanOf(plain(at("20:00:00") - hours(24)), plain(at("12:00:00"))));
    l.History.push_back(spanOf(plain(at("21:00:00") - hours(24)), plain(at("21:30:00") - hours(24))));
    const periodBounds day = bounds(period::day, at("13:00:00"), 0);
    EXPECT_EQ(totals(l.entries(), day.start, day.end, -1).active, hours(12));
}

// A span written across a setting back of the clock ends before it starts. Read from the file it
// overlaps nothing; with its monotonic readings it still counts.
TEST(PeriodSearch, ASpanThatEndsBeforeItStarts) {
    for (const bool fromFile : {true, false}) {
        ledger l;
        l.History.push_back(spanOf(at("08:00:00"), at("09:00:00")));
        l.History.push_back(spanOf(at("09:00:00"), wallShifted(at("09:30:00"), -hours(1))));
        l.History.push_back(spanOf(wallShifted(at("09:30:00"), -hours(1)), wallShifted(at("10:00:00"), -hours(1))));
        if (fromFile) {
            closedSpans read;
            for (entry e : l.History) {
                e.Start = plain(e.Start);
                e.End = plain(e.End);
                read.push_back(e);
            }
            l.History = read;
        }
        for (const char* from : {"00:00:00", "08:15:00", "08:45:00", "09:10:00"}) {
            const instant start = plain(at(from));
            const instant end = plain(at("09:20:00"));
            expectSameTotals(totals(l.entries(), start, end, -1), totals(fullScan(l), start, end, -1),
                             std::string(fromFile ? "from the file" : "timed") + ", from " + from);
        }
    }
}

// The order of a list is checked again when its spans are replaced in place.
TEST(PeriodSearch, AReplacedListIsCheckedAgain) {
    ledger l;
    l.History.push_back(spanOf(plain(at("08:00:00")), plain(at("09:00:00"))));
    l.History.push_back(spanOf(plain(at("10:00:00")), plain(at("11:00:00"))));
    const periodBounds day = bounds(period::day, at("12:00:00"), 0);
    ASSERT_EQ(totals(l.entries(), day.start, day.end, -1).active, hours(2));
    // Out of order at the front; the span past the old length follows its neighbour in order.
    l.History = {spanOf(plain(at("08:00:00")), plain(at("08:30:00"))),
                       spanOf(plain(at("10:00:00") - hours(24)), plain(at("11:00:00") - hours(24))),
                       spanOf(plain(at("12:00:00") - hours(24)), plain(at("13:00:00") - hours(24)))};
    EXPECT_EQ(totals(l.entries(), day.start, day.end, -1).active, minutes(30));
}

// After the clock was set back, an earlier span follows a later one: a search that trusted the
// order would stop before it.
TEST(PeriodSearch, SpansOutOfTimeOrderStillCount) {
    ledger l;
    l.History.push_back(spanOf(plain(at("10:00:00")), plain(at("11:00:00"))));
    l.History.push_back(spanOf(plain(at("09:00:00") + hours(24)), plain(at("09:30:00") + hours(24))));
    l.History.push_back(spanOf(plain(at("08:00:00")), plain(at("08:30:00"))));
    const periodBounds day = bounds(period::day, at("12:00:00"), 0);
    EXPECT_EQ(totals(l.entries(), day.start, day.end, -1).active, minutes(90));

    const std::vector<std::string> report = reportLines(l.entries(), period::day, 0, reportView::activity, at("12:00:00"));
    ASSERT_EQ(report.size(), 6u);
    // Newest first by position: the span after the change of clock comes first.
    EXPECT_NE(report[4].find("00:30:00    Active"), std::string::npos) << report[4];
    EXPECT_NE(report[5].find("01:00:00    Active"), std::string::npos) << report[5];

    recordingSink csv;
    ASSERT_TRUE(makeCSV(csv, l.entries(), day.start, day.end).ok());
    const std::string records = csv.text();
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 3) << records;
}

}  // namespace
}  // namespace lumbrel
