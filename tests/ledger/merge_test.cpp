#include "ledger/history/merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

TEST(Merge, HostileNamesMatchExactly) {
    const std::string quoted = "R&D \"<x>\" \\ \xE2\x80\xA8 \x01";
    const std::string broken = "bad \xFF\xFE utf";
    const file first{{{1, quoted, false}, {2, "Case", false}}, {}};
    const file second{{{1, "case", false}, {2, quoted, true}, {3, broken, false}},
                      {"09:00-10:00 Active " + std::string("case#1") + " x"}};
    const mergeOutcome out = merge({first, second});
    // "case" is not "Case"; the quoted name matches byte for byte and keeps file 1's flag.
    EXPECT_EQ(tasksOf(out.merged), (std::vector<std::string>{quoted + "#1", "Case#2", "case#3", broken + "#4"}));
    // The result survives the file: written and read back, every name is as merged.
    const result<ledger> back = loadText(encodeHistory(out.merged));
    ASSERT_TRUE(back.ok()) << back.err().text;
    ASSERT_EQ(back.value().Tasks.size(), 4u);
    EXPECT_EQ(back.value().Tasks[0].Name, quoted);
    EXPECT_EQ(back.value().History[0].TaskID, 3);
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

}  // namespace
}  // namespace lumbrel
