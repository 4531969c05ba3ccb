#include "ledger/history/merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/correction.h"
#include "ledger/history/history_codec.h"
#include "ledger/history/store.h"
#include "tests/ledger/history_samples.h"

namespace lumbrel {
namespace {

// Spans written as "09:00-10:30 Active Write#2 code": times of one day in UTC, the kind, the task
// as name#id ("-" for general tracking), the application ("-" for none).
instant clock(const std::string& hhmm) {
    int h = 0;
    int m = 0;
    int s = 0;
    std::sscanf(hhmm.c_str(), "%d:%d:%d", &h, &m, &s);
    return instant::utc(samples::march4 + h * 3600 + m * 60 + s);
}

entry spanOf(const std::string& text) {
    std::istringstream in(text);
    std::string times, kindText, taskText, app;
    in >> times >> kindText >> taskText >> app;
    const auto dash = times.find('-');
    entry e;
    e.Start = clock(times.substr(0, dash));
    e.End = clock(times.substr(dash + 1));
    e.Kind = kindOf(kindText);
    if (taskText != "-") {
        const auto hash = taskText.rfind('#');
        e.TaskName = taskText.substr(0, hash);
        e.TaskID = std::stoll(taskText.substr(hash + 1));
    }
    e.App = app == "-" ? "" : app;
    return e;
}

std::string hhmm(const instant& t) {
    const civil c = civilOf(t);
    char text[16];
    if (c.second != 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(c.hour), int(c.minute), int(c.second));
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", int(c.hour), int(c.minute));
    }
    return text;
}

std::string textOf(const entry& e) {
    return hhmm(e.Start) + "-" + hhmm(e.End) + " " + std::string(kindText(e.Kind)) + " " +
           (e.TaskID == 0 && e.TaskName.empty() ? std::string("-") : e.TaskName + "#" + std::to_string(e.TaskID)) +
           " " + (e.App.empty() ? std::string("-") : e.App.str());
}

struct file {
    file(std::vector<task> t, std::vector<std::string> s, std::string o = "", std::int64_t n = 0)
        : tasks(std::move(t)), spans(std::move(s)), open(std::move(o)), next(n) {}
    std::vector<task> tasks;
    std::vector<std::string> spans;
    std::string open;  // the open span, if any
    std::int64_t next = 0;
};

ledger ledgerOf(const file& f) {
    ledger l;
    for (const task& t : f.tasks) {
        l.Tasks.push_back(t);
        l.NextTaskID = std::max(l.NextTaskID, t.ID);
    }
    l.NextTaskID = std::max(l.NextTaskID, f.next);
    for (const std::string& s : f.spans) {
        l.History.push_back(spanOf(s));
    }
    if (!f.open.empty()) {
        l.Current = spanOf(f.open);
        l.SessionStart = l.Current->Start;
    }
    return l;
}

mergeOutcome merge(const std::vector<file>& files) {
    std::vector<ledger> ledgers;
    for (const file& f : files) {
        ledgers.push_back(ledgerOf(f));
    }
    std::vector<const ledger*> inputs;
    for (const ledger& l : ledgers) {
        inputs.push_back(&l);
    }
    return mergeHistories(inputs);
}

std::vector<std::string> spansOf(const ledger& l) {
    std::vector<std::string> out;
    for (const entry& e : l.History) {
        out.push_back(textOf(e));
    }
    return out;
}

std::vector<std::string> tasksOf(const ledger& l) {
    std::vector<std::string> out;
    for (const task& t : l.Tasks) {
        out.push_back(t.Name + "#" + std::to_string(t.ID) + (t.Weekly ? " weekly" : ""));
    }
    return out;
}

struct mergeCase {
    const char* label;
    std::vector<file> files;
    std::vector<std::string> spans;
    std::vector<std::string> tasks;
    std::int64_t next;
};

void expectCases(const std::vector<mergeCase>& cases) {
    for (const mergeCase& c : cases) {
        const mergeOutcome out = merge(c.files);
        EXPECT_EQ(spansOf(out.merged), c.spans) << c.label;
        EXPECT_EQ(tasksOf(out.merged), c.tasks) << c.label;
        EXPECT_EQ(out.merged.NextTaskID, c.next) << c.label;
        EXPECT_FALSE(out.merged.Current) << c.label;
        EXPECT_TRUE(out.merged.SessionStart.isZero()) << c.label;
    }
}

const task write{1, "Write", true};
const task mail{2, "Mail", false};

TEST(Merge, SpansOfTwoFiles) {
    expectCases({
        // file 1   [Active 09-10)
        // file 2   [Active 09-10)          one span
        {"identical spans are one",
         {{{write}, {"09:00-10:00 Active Write#1 code"}}, {{write}, {"09:00-10:00 Active Write#1 code"}}},
         {"09:00-10:00 Active Write#1 code"},
         {"Write#1 weekly"},
         1},
        // file 1   [A 09-10)
        // file 2            [A 11-12)      both, in order
        {"disjoint files interleave by start",
         {{{}, {"11:00-12:00 Active - code", "13:00-14:00 Idle - -"}}, {{}, {"09:00-10:00 Active - mail", "12:00-13:00 Away - -"}}},
         {"09:00-10:00 Active - mail", "11:00-12:00 Active - code", "12:00-13:00 Away - -", "13:00-14:00 Idle - -"},
         {},
         0},
        // file 1   [Active 09:00 - 09:20)          the copy written while the span was open
        // file 2   [Active 09:00 ------- 10:00)    the same span, ended later
        {"an earlier copy of a span that grew",
         {{{}, {}, "09:00-09:20 Active - code"}, {{}, {"09:00-10:00 Active - code", "10:00-10:30 Idle - -"}}},
         {"09:00-10:00 Active - code", "10:00-10:30 Idle - -"},
         {},
         0},
        {"a later copy of a span that grew",
         {{{}, {"09:00-10:00 Active - code", "10:00-10:30 Idle - -"}}, {{}, {}, "09:00-09:20 Active - code"}},
         {"09:00-10:00 Active - code", "10:00-10:30 Idle - -"},
         {},
         0},
        // file 1   [Away 09:00 ---------------------- 12:00)
        // file 2          [Active 10-10:30)  [Idle 11-11:15)
        // result   [Away )[Active        )[Away)[Idle )[Away)
        {"a long span is cut into pieces around another file's, never stretched",
         {{{}, {"09:00-12:00 Away - -"}}, {{}, {"10:00-10:30 Active - code", "11:00-11:15 Idle - -"}}},
         {"09:00-10:00 Away - -", "10:00-10:30 Active - code", "10:30-11:00 Away - -", "11:00-11:15 Idle - -",
          "11:15-12:00 Away - -"},
         {},
         0},
        // file 1   [Idle 09-10)
        // file 2   [Idle 09-10) other app: same kind, the file named first wins
        {"equal kinds: the first file wins",
         {{{}, {"09:00-10:00 Idle - a"}}, {{}, {"09:30-10:30 Idle - b"}}},
         {"09:00-10:00 Idle - a", "10:00-10:30 Idle - b"},
         {},
         0},
        // Spans of one file are never cut by each other, even where they overlap.
        {"overlaps inside one file stay",
         {{{}, {"09:00-10:00 Active - a", "09:30-10:30 Idle - -"}}, {{}, {"08:00-09:00 Away - -"}}},
         {"08:00-09:00 Away - -", "09:00-10:00 Active - a", "09:30-10:30 Idle - -"},
         {},
         0},
        // file 1   [Away 09-12)
        // file 2   [Idle 09-12)
        // file 3      [Active 10-11)
        {"three files: each moment goes to the best kind",
         {{{}, {"09:00-12:00 Away - -"}}, {{}, {"09:00-12:00 Idle - -"}}, {{}, {"10:00-11:00 Active - c"}}},
         {"09:00-10:00 Idle - -", "10:00-11:00 Active - c", "11:00-12:00 Idle - -"},
         {},
         0},
    });
}

TEST(Merge, OverlapsByEachPairOfKinds) {
    // file 1   [K1 09:00 ---- 10:00)
    // file 2          [K2 09:30 ---- 10:30)
    // The higher kind keeps its whole span; the other loses the overlap. Between equals file 1 wins.
    const char* kinds[] = {"Active", "Paused", "Idle", "Away"};  // best first
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            const std::string first = std::string("09:00-10:00 ") + kinds[a] + " - one";
            const std::string second = std::string("09:30-10:30 ") + kinds[b] + " - two";
            const mergeOutcome out = merge({{{}, {first}}, {{}, {second}}});
            const std::vector<std::string> expected =
                a <= b ? std::vector<std::string>{first, std::string("10:00-10:30 ") + kinds[b] + " - two"}
                       : std::vector<std::string>{std::string("09:00-09:30 ") + kinds[a] + " - one", second};
            EXPECT_EQ(spansOf(out.merged), expected) << kinds[a] << " then " << kinds[b];
            EXPECT_EQ(out.counts[a <= b ? 1 : 0].cut, 1u) << kinds[a] << " then " << kinds[b];
        }
    }
}

TEST(Merge, TheFirstFileKeepsItsTimeWhenAsked) {
    // file 1   [Idle 09-10)          [Away 11-12)
    // file 2        [Active 09:30-10:30)   [Active 10:45-11:15)
    // result   [Idle 09-10)[A 10-10:30) [A 10:45-11)[Away 11-12)
    const file first{{}, {"09:00-10:00 Idle - -", "11:00-12:00 Away - -"}};
    const file second{{}, {"09:30-10:30 Active - a", "10:45-11:15 Active - b"}};
    std::vector<ledger> ledgers{ledgerOf(first), ledgerOf(second)};
    const std::vector<const ledger*> inputs{&ledgers[0], &ledgers[1]};
    const mergeOutcome out = mergeHistories(inputs, {.firstKeepsItsTime = true});
    EXPECT_EQ(spansOf(out.merged), (std::vector<std::string>{"09:00-10:00 Idle - -", "10:00-10:30 Active - a",
                                                             "10:45-11:00 Active - b", "11:00-12:00 Away - -"}));
    EXPECT_EQ(out.counts[0].taken, 2u);
}

TEST(Merge, TasksByName) {
    // file 1: Write#1 (weekly), Mail#2.   file 2: Mail#1, Read#2, Write#5 (not weekly), and spans
    // of a removed task Old#4.   file 3: Read#3, a new Plan#9.
    const file first{{write, mail}, {"09:00-10:00 Active Write#1 a", "10:00-11:00 Active Mail#2 a"}};
    const file second{{{1, "Mail", false}, {2, "Read", true}, {5, "Write", false}},
                      {"12:00-13:00 Active Mail#1 b", "13:00-14:00 Active Read#2 b", "14:00-15:00 Active Write#5 b",
                       "15:00-16:00 Active Old#4 b"},
                      "",
                      6};
    const file third{{{3, "Read", false}, {9, "Plan", false}},
                     {"16:00-17:00 Active Read#3 c", "17:00-18:00 Active Plan#9 c", "18:00-19:00 Active Old#1 c"}};
    const mergeOutcome out = merge({first, second, third});
    // Read takes 3 (above every id used: 2); Old's spans take 4 (above 3), the id they had.
    // Plan keeps 9; Old in file 3 is Old of file 2.
    EXPECT_EQ(tasksOf(out.merged), (std::vector<std::string>{"Write#1 weekly", "Mail#2", "Read#3 weekly", "Plan#9"}));
    EXPECT_EQ(spansOf(out.merged), (std::vector<std::string>{
                                       "09:00-10:00 Active Write#1 a", "10:00-11:00 Active Mail#2 a",
                                       "12:00-13:00 Active Mail#2 b", "13:00-14:00 Active Read#3 b",
                                       "14:00-15:00 Active Write#1 b", "15:00-16:00 Active Old#4 b",
                                       "16:00-17:00 Active Read#3 c", "17:00-18:00 Active Plan#9 c",
                                       "18:00-19:00 Active Old#4 c"}));
    EXPECT_EQ(out.merged.NextTaskID, 9);  // file 2's 6 and every id used
    EXPECT_EQ(out.counts[1].tasksMatched, 2u);
    EXPECT_EQ(out.counts[1].tasksAdded, 1u);
    EXPECT_EQ(out.counts[2].tasksMatched, 1u);
    EXPECT_EQ(out.counts[2].tasksAdded, 1u);
}

TEST(Merge, TaskIdTakenByAnotherNameGetsANewOne) {
    // file 2's Read has id 1, which file 1 gave Write, and NextTaskID 1: Read gets 2.
    const mergeOutcome out = merge({{{write}, {}}, {{{1, "Read", false}}, {"09:00-10:00 Active Read#1 x"}}});
    EXPECT_EQ(tasksOf(out.merged), (std::vector<std::string>{"Write#1 weekly", "Read#2"}));
    EXPECT_EQ(spansOf(out.merged), (std::vector<std::string>{"09:00-10:00 Active Read#2 x"}));
    EXPECT_EQ(out.merged.NextTaskID, 2);
}

TEST(Merge, HostileNamesMatchAsAddTaskMatchesThem) {
    const std::string quoted = "R&D \"<x>\" \\ \xE2\x80\xA8 \x01";
    const std::string broken = "bad \xFF\xFE utf";
    const file first{{{1, quoted, false}, {2, "Case", false}}, {}};
    const file second{{{1, "case", false}, {2, quoted, true}, {3, broken, false}},
                      {"09:00-10:00 Active " + std::string("case#1") + " x"}};
    const mergeOutcome out = merge({first, second});
    // "case" is "Case", in the first file's spelling; the quoted name keeps file 1's flag.
    EXPECT_EQ(tasksOf(out.merged), (std::vector<std::string>{quoted + "#1", "Case#2", broken + "#3"}));
    EXPECT_EQ(spansOf(out.merged), (std::vector<std::string>{"09:00-10:00 Active Case#2 x"}));
    // The result survives the file: written and read back, every name is as merged.
    const result<ledger> back = loadText(encodeHistory(out.merged));
    ASSERT_TRUE(back.ok()) << back.err().text;
    ASSERT_EQ(back.value().Tasks.size(), 3u);
    EXPECT_EQ(back.value().Tasks[0].Name, quoted);
    EXPECT_EQ(back.value().History[0].TaskID, 2);
}

TEST(Merge, NamesThatAddTaskTakesForOneAreOneTask) {
    // "Work", "work", " Work " and "WORK" in three files, one of them twice in one file: one task,
    // spelt as the first file spells it, under its id; every span names it so.
    const file first{{{1, "Work", false}}, {"09:00-10:00 Active Work#1 a"}};
    const file second{{{4, "work", true}, {5, " Work ", false}}, {"10:00-11:00 Active work#4 b"}};
    const file third{{{2, "WORK", false}, {3, "Rest", false}}, {"12:00-13:00 Active WORK#2 d", "13:00-14:00 Idle Rest#3 -"}};
    const mergeOutcome out = merge({first, second, third});
    EXPECT_EQ(tasksOf(out.merged), (std::vector<std::string>{"Work#1", "Rest#3"}));
    EXPECT_EQ(spansOf(out.merged),
              (std::vector<std::string>{"09:00-10:00 Active Work#1 a", "10:00-11:00 Active Work#1 b",
                                        "12:00-13:00 Active Work#1 d",
                                        "13:00-14:00 Idle Rest#3 -"}));
}

TEST(Merge, IdsNeverOverflow) {
    // The first file has used the largest id: a task new to the result takes the lowest free one.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const file first{{{largest, "Last", false}, {1, "One", false}}, {}, "", largest};
    const file second{{{7, "New", false}, {8, "Newer", false}}, {"09:00-10:00 Active Newer#8 x"}};
    const mergeOutcome out = merge({first, second});
    EXPECT_EQ(tasksOf(out.merged),
              (std::vector<std::string>{"Last#" + std::to_string(largest), "One#1", "New#2", "Newer#3"}));
    EXPECT_EQ(spansOf(out.merged), (std::vector<std::string>{"09:00-10:00 Active Newer#3 x"}));
    EXPECT_EQ(out.merged.NextTaskID, largest);
}

TEST(Merge, PiecesNearTheEndOfTheCalendarStayInside) {
    // file 1  [Away 9999-12-31 22:00Z (written +01:00) ------ 23:59Z (written Z))
    // file 2                 [Active 23:30Z - 23:45Z)
    // The piece after file 2's span begins at 23:45Z, which is year 10000 at +01:00.
    ledger one;
    const std::int64_t lastDay = 253402214400;  // 9999-12-31T00:00:00Z
    one.History.push_back(entry{instant::fixed(lastDay + 22 * 3600, 0, 3600), instant::utc(lastDay + 23 * 3600 + 59 * 60),
                                0, "", "", kind::away});
    ledger two;
    two.History.push_back(entry{instant::utc(lastDay + 23 * 3600 + 30 * 60), instant::utc(lastDay + 23 * 3600 + 45 * 60),
                                0, "", "x", kind::active});
    const ledger merged = mergeHistories(std::vector<const ledger*>{&one, &two}).merged;
    ASSERT_EQ(merged.History.size(), 3u);
    EXPECT_EQ(formatRfc3339(merged.History[0].End), "9999-12-31T23:30:00Z");
    EXPECT_EQ(formatRfc3339(merged.History[2].Start), "9999-12-31T23:45:00Z");
    const result<ledger> back = loadText(encodeHistory(merged));
    EXPECT_TRUE(back.ok()) << back.err().text;
}

TEST(Merge, CountsSayWhatHappened) {
    const mergeOutcome out = merge({{{}, {"09:00-10:00 Active - a", "10:00-11:00 Idle - -"}},
                                    {{}, {"09:00-10:00 Active - a", "10:30-12:00 Active - b", "10:40-10:50 Away - -"}}});
    // Idle 10:00-11:00 of file 1 loses 10:30-11:00 to Active; file 2's Away lies under its own Active
    // and under file 1's Idle, which wins: it is covered.
    EXPECT_EQ(out.counts[0].taken, 1u);
    EXPECT_EQ(out.counts[0].cut, 1u);
    EXPECT_EQ(out.counts[1].identical, 1u);
    EXPECT_EQ(out.counts[1].taken, 1u);
    EXPECT_EQ(out.counts[1].covered, 1u);
}

// A history as the tracker writes it: tasks added over time, one removed, spans of both, an open
// span in the copy taken while tracking.
const char* const fullHistory =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Write","Weekly":true},{"ID":3,"Name":"Plan","Weekly":false}],)"
    R"("History":[{"Start":"2025-03-04T09:00:00.25+01:00","End":"2025-03-04T09:40:00+01:00","TaskID":1,"TaskName":"Write","App":"code","Kind":"Active"},)"
    R"({"Start":"2025-03-04T09:40:00+01:00","End":"2025-03-04T10:00:00.5+01:00","TaskID":2,"TaskName":"Gone","App":"","Kind":"Idle"},)"
    R"({"Start":"2025-03-04T10:00:00.5+01:00","End":"2025-03-04T11:00:00+01:00","TaskID":3,"TaskName":"Plan","App":"mail","Kind":"Active"},)"
    R"({"Start":"2025-03-04T11:00:00+01:00","End":"2025-03-04T11:05:00+01:00","TaskID":3,"TaskName":"Plan","App":"","Kind":"Away"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":3})"
    "\n";
// The same history as a copy written at 09:20 while the first span was open, before tasks 2 and 3.
const char* const earlyCopy =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Write","Weekly":true}],"History":null,)"
    R"("Current":{"Start":"2025-03-04T09:00:00.25+01:00","End":"2025-03-04T09:20:00+01:00","TaskID":1,"TaskName":"Write","App":"code","Kind":"Active"},)"
    R"("SessionStart":"2025-03-04T09:00:00.25+01:00","NextTaskID":1})"
    "\n";

TEST(Merge, AHistoryWithItselfOrAnEarlierCopyIsThatHistory) {
    const ledger full = loadText(fullHistory).value();
    const ledger early = loadText(earlyCopy).value();
    const std::string normalized = encodeHistory(full);
    ASSERT_EQ(normalized, fullHistory);
    const struct {
        const char* label;
        std::vector<const ledger*> inputs;
    } cases[] = {
        {"itself", {&full, &full}},
        {"itself three times", {&full, &full, &full}},
        {"an earlier copy first", {&early, &full}},
        {"an earlier copy last", {&full, &early}},
        {"alone", {&full}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeHistory(mergeHistories(c.inputs).merged), normalized) << c.label;
    }
}

TEST(Merge, VariedHistoryWithItself) {
    // Zones, fractions and awkward names of every kind: the first file's instants are kept as
    // written.
    ledger varied = samples::varied();
    varied.finish();
    const std::vector<const ledger*> twice{&varied, &varied};
    EXPECT_EQ(encodeHistory(mergeHistories(twice).merged), encodeHistory(varied));
}

TEST(Merge, CutPiecesAreWrittenInTheSpansOwnZone) {
    // file 1 (UTC+1)  [Away 09:00 ---------- 11:00)      written +01:00
    // file 2 (UTC)          [Active 09:30-10:00)          written Z
    ledger one;
    one.History.push_back(entry{instant::fixed(samples::march4 + 8 * 3600, 0, 3600),
                                instant::fixed(samples::march4 + 10 * 3600, 0, 3600), 0, "", "", kind::away});
    ledger two;
    two.History.push_back(entry{instant::utc(samples::march4 + 8 * 3600 + 1800), instant::utc(samples::march4 + 9 * 3600),
                                0, "", "x", kind::active});
    const std::vector<const ledger*> inputs{&one, &two};
    const ledger merged = mergeHistories(inputs).merged;
    ASSERT_EQ(merged.History.size(), 3u);
    EXPECT_EQ(formatRfc3339(merged.History[0].End), "2025-03-04T09:30:00+01:00");
    EXPECT_EQ(formatRfc3339(merged.History[2].Start), "2025-03-04T10:00:00+01:00");
    EXPECT_EQ(formatRfc3339(merged.History[1].Start), "2025-03-04T08:30:00Z");
}

TEST(Merge, NothingToMerge) {
    const mergeOutcome none = mergeHistories({});
    EXPECT_EQ(encodeHistory(none.merged), encodeHistory(ledger{}));
}


// Corrections kept in the history hold through a merge with any copy of it from before them.
//
// history     09:00 [Active Write code) 10:00 [Idle Write) 10:30 [Active - browser ---------) 12:00
// correction                    09:30 [============ corrected ===========) 11:00    made at 13:00
// later copy                                                   ... and 13:00 [Active Mail mail) 14:00
const file beforeCorrection{{write, mail},
                            {"09:00-10:00 Active Write#1 code", "10:00-10:30 Idle Write#1 -",
                             "10:30-12:00 Active - browser"}};
const file recordedLater{{write, mail},
                         {"09:00-10:00 Active Write#1 code", "10:00-10:30 Idle Write#1 -", "10:30-12:00 Active - browser",
                          "13:00-14:00 Active Mail#2 mail"}};

ledger corrected(const file& f, correctionTarget target, const char* from = "09:30", const char* to = "11:00",
                 const char* made = "13:00") {
    ledger l = ledgerOf(f);
    EXPECT_TRUE(correct(l, clock(from), clock(to), target, clock(made)));
    return l;
}

std::string mergedText(const std::vector<const ledger*>& inputs) {
    return encodeHistory(mergeHistories(inputs).merged);
}

TEST(MergeCorrections, AnEarlierCopyInEitherOrderGivesTheCorrectedHistoryBack) {
    const struct {
        const char* label;
        correctionTarget target;
        std::vector<std::string> spans;  // of the corrected history
    } cases[] = {
        {"removed", {correctAs::remove},
         {"09:00-09:30 Active Write#1 code", "11:00-12:00 Active - browser"}},
        {"away", {correctAs::away},
         {"09:00-09:30 Active Write#1 code", "09:30-10:00 Away Write#1 -", "10:00-10:30 Away Write#1 -",
          "10:30-11:00 Away - -", "11:00-12:00 Active - browser"}},
        {"idle", {correctAs::idle},
         {"09:00-09:30 Active Write#1 code", "09:30-10:00 Idle Write#1 -", "10:00-10:30 Idle Write#1 -",
          "10:30-11:00 Idle - -", "11:00-12:00 Active - browser"}},
        {"paused", {correctAs::paused},
         {"09:00-09:30 Active Write#1 code", "09:30-10:00 Paused Write#1 -", "10:00-10:30 Paused Write#1 -",
          "10:30-11:00 Paused - -", "11:00-12:00 Active - browser"}},
        {"a task", {correctAs::task, 2},
         {"09:00-09:30 Active Write#1 code", "09:30-10:00 Active Mail#2 code", "10:00-10:30 Active Mail#2 -",
          "10:30-11:00 Active Mail#2 browser", "11:00-12:00 Active - browser"}},
        {"general tracking", {correctAs::general},
         {"09:00-09:30 Active Write#1 code", "09:30-10:00 Active - code", "10:00-10:30 Active - -",
          "10:30-11:00 Active - browser", "11:00-12:00 Active - browser"}},
    };
    for (const auto& c : cases) {
        const ledger before = ledgerOf(beforeCorrection);
        const ledger after = corrected(beforeCorrection, c.target);
        ASSERT_EQ(spansOf(after), c.spans) << c.label;
        const std::string expected = encodeHistory(after);
        EXPECT_EQ(mergedText({&after, &before}), expected) << c.label << ": corrected first";
        EXPECT_EQ(mergedText({&before, &after}), expected) << c.label << ": earlier copy first";
        EXPECT_EQ(mergedText({&before, &before, &after}), expected) << c.label << ": three files";

        // A copy that went on recording after the correction was made: its later time joins as
        // always, its time in the range is corrected.
        const ledger later = ledgerOf(recordedLater);
        ledger expectedWithLater = after;
        expectedWithLater.History.push_back(spanOf("13:00-14:00 Active Mail#2 mail"));
        for (const auto& inputs : {std::vector<const ledger*>{&after, &later, &before},
                                   std::vector<const ledger*>{&later, &before, &after}}) {
            const mergeOutcome out = mergeHistories(inputs);
            EXPECT_EQ(encodeHistory(out.merged), encodeHistory(expectedWithLater)) << c.label << ": later copy";
        }
    }
}

TEST(MergeCorrections, CorrectionsOfEveryFileApplyInTheOrderMade) {
    // file 1 made 10:00-10:30 Away at 13:00; file 2, from the same earlier copy, gave 09:45-10:15
    // to Mail at 14:00. Where they meet the later one holds, whichever file is named first.
    const ledger one = corrected(beforeCorrection, {correctAs::away}, "10:00", "10:30", "13:00");
    const ledger two = corrected(beforeCorrection, {correctAs::task, 2}, "09:45", "10:15", "14:00");
    const std::vector<std::string> expected{"09:00-09:45 Active Write#1 code", "09:45-10:00 Active Mail#2 code",
                                            "10:00-10:15 Active Mail#2 -", "10:15-10:30 Away Write#1 -",
                                            "10:30-12:00 Active - browser"};
    for (const auto& inputs : {std::vector<const ledger*>{&one, &two}, std::vector<const ledger*>{&two, &one}}) {
        const mergeOutcome out = mergeHistories(inputs);
        EXPECT_EQ(spansOf(out.merged), expected);
        ASSERT_EQ(out.merged.Corrections.size(), 2u);
        EXPECT_EQ(out.merged.Corrections[0].As, "Away");
        EXPECT_EQ(out.merged.Corrections[1].TaskName, "Mail");
        // Merged again with either input, nothing moves.
        const std::string text = encodeHistory(out.merged);
        EXPECT_EQ(mergedText({&out.merged, &one}), text);
        EXPECT_EQ(mergedText({&two, &out.merged}), text);
    }
}

TEST(MergeCorrections, TimeRecordedAfterTheCorrectionJoinsAsAlways) {
    // Removed 11:00-15:00 at 13:00: the correction reaches only to 13:00; a copy's span of
    // 13:00-14:00, recorded afterwards, stays.
    const ledger removed = corrected(beforeCorrection, {correctAs::remove}, "11:00", "15:00", "13:00");
    ASSERT_EQ(removed.Corrections.size(), 1u);
    EXPECT_EQ(hhmm(removed.Corrections[0].To), "13:00");
    const ledger later = ledgerOf(recordedLater);
    EXPECT_EQ(spansOf(mergeHistories(std::vector<const ledger*>{&removed, &later}).merged),
              (std::vector<std::string>{"09:00-10:00 Active Write#1 code", "10:00-10:30 Idle Write#1 -",
                                        "10:30-11:00 Active - browser", "13:00-14:00 Active Mail#2 mail"}));
}

TEST(MergeCorrections, AnUndoneCorrectionLeavesNoTrace) {
    const ledger before = ledgerOf(beforeCorrection);
    ledger l = ledgerOf(beforeCorrection);
    const auto undo = correct(l, clock("09:30"), clock("11:00"), {correctAs::remove}, clock("13:00"));
    ASSERT_TRUE(undo);
    undoCorrection(l, undo.value());
    EXPECT_EQ(encodeHistory(l), encodeHistory(before));
    EXPECT_EQ(mergedText({&l, &before}), encodeHistory(before));
}

TEST(MergeCorrections, TheTaskOfACorrectionFollowsItsNameIntoTheResult) {
    // The corrected copy numbers Mail 2; the file named first has Mail as 7. The corrected time is
    // Mail's in the result, under 7.
    ledger first;
    first.Tasks.push_back(task{7, "Mail", false});
    first.NextTaskID = 7;
    const ledger after = corrected(beforeCorrection, {correctAs::task, 2}, "10:30", "11:00", "13:00");
    const ledger merged = mergeHistories(std::vector<const ledger*>{&first, &after}).merged;
    EXPECT_EQ(spansOf(merged)[2], "10:30-11:00 Active Mail#7 browser");
    ASSERT_EQ(merged.Corrections.size(), 1u);
    EXPECT_EQ(merged.Corrections[0].TaskID, 7);
}

}  // namespace
}  // namespace lumbrel
