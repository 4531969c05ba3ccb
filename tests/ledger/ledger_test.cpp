// Tasks and spans: adding and removing tasks, opening, splitting and closing spans.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ledger/history/history_codec.h"
#include "ledger/ledger.h"
#include "ledger/task_ids.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using namespace std::chrono_literals;
using timeline::at;
using timeline::span;
using timeline::spans;

// Compared whole with the error text, so rewording the message in the ledger means changing it
// here too. The limits apply to the name after trimming and count code points, not bytes.
const std::string lengthError = "Enter a task name with 1 to 80 characters.";
const std::string duplicateError = "A task with that name already exists.";

// Here times counts pieces, not bytes: eighty three-byte characters make a string of 240 bytes.
// Zero or a negative count gives an empty string.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Keeps the order of Tasks, so a comparison with this list checks the order as well as the names.
std::vector<std::string> names(const ledger& l) {
    std::vector<std::string> out;
    for (const task& t : l.Tasks) {
        out.push_back(t.Name);
    }
    return out;
}

// Like names, this keeps order and repeats: two tasks that share ID 4 give {4, 4}, which the tests
// of damaged files rely on.
std::vector<std::int64_t> ids(const ledger& l) {
    std::vector<std::int64_t> out;
    for (const task& t : l.Tasks) {
        out.push_back(t.ID);
    }
    return out;
}

// Every row starts from a new ledger, so an accepted name must get ID 1, and a refused one must
// leave the ledger as it was.
TEST(AddTask, TrimsAndCountsCodePoints) {
    struct testCase {
        const char* label;
        std::string name;
        std::optional<std::string> stored;  // none: refused with the length error
    };
    // The parentheses matter: braces would pick the list constructor and build a string of two
    // characters, the first with code 80.
    const std::string ascii80(80, 'x');
    const std::string cjk80 = repeated("\u540D", 80);
    // 80 code points, but 320 bytes in UTF-8 and 160 units in UTF-16. A limit that counted either
    // of those would refuse this name.
    const std::string emoji80 = repeated("\U0001F600", 80);
    const testCase cases[] = {
        {"empty", "", std::nullopt},
        {"only spaces", "     ", std::nullopt},
        {"only Unicode white space", "\u00A0\u3000\r\n\t\u2028", std::nullopt},
        {"spaces trimmed", "  Write report  ", "Write report"},
        {"no-break spaces and line breaks trimmed", "\u00A0\r\nWrite report\n\u00A0", "Write report"},
        {"inner white space kept", "Write\u00A0 report", "Write\u00A0 report"},
        {"one character", "x", "x"},
        {"80 ASCII characters", ascii80, ascii80},
        {"81 ASCII characters", ascii80 + "x", std::nullopt},
        {"80 two-byte characters", repeated("\u00E9", 80), repeated("\u00E9", 80)},
        {"80 three-byte characters", cjk80, cjk80},
        {"80 four-byte characters", emoji80, emoji80},
        {"81 three-byte characters", cjk80 + "\u540D", std::nullopt},
        {"81 four-byte characters", emoji80 + "\U0001F600", std::nullopt},
        {"80 characters inside white space", "\u3000 " + ascii80 + " \u00A0", ascii80},
    };
    for (const testCase& c : cases) {
        ledger l;
        const status s = l.addTask(c.name, true);
        if (!c.stored) {
            // A fatal check, because the next line reads the error, which only a failed status
            // has. It ends the whole test, so the later rows do not run after such a failure.
            ASSERT_FALSE(s.ok()) << c.label;
            EXPECT_EQ(s.error().text, lengthError) << c.label;
            EXPECT_TRUE(l.Tasks.empty()) << c.label;
            // An empty list is not enough here: a refusal must also leave the everHeld flag of
            // Tasks unset.
            EXPECT_FALSE(l.Tasks.everHeld) << c.label;
            EXPECT_EQ(l.NextTaskID, 0) << c.label;
            continue;
        }
        ASSERT_TRUE(s.ok()) << c.label << ": " << s.error().text;
        ASSERT_EQ(l.Tasks.size(), 1u) << c.label;
        EXPECT_EQ(l.Tasks[0].Name, *c.stored) << c.label;
        EXPECT_EQ(l.Tasks[0].ID, 1) << c.label;
        EXPECT_TRUE(l.Tasks[0].Weekly) << c.label;
        // Despite its name, NextTaskID holds the last ID given, not the one to give next: it goes
        // from 0 to 1 as the first task gets ID 1.
        EXPECT_EQ(l.NextTaskID, 1) << c.label;
    }
}

TEST(AddTask, NamesEqualUnderSimpleCaseFoldingAreDuplicates) {
    struct testCase {
        const char* label;
        const char* existing;
        std::string candidate;
        bool duplicate;
    };
    const testCase cases[] = {
        {"same name", "Write report", "Write report", true},
        {"lower case", "Write Report", "write report", true},
        {"upper case", "Write Report", "WRITE REPORT", true},
        {"surrounding spaces", "Write Report", "  Write Report \u00A0", true},
        {"inner spaces differ", "Write Report", "Write  Report", false},
        {"longer name", "Write Report", "Write Reports", false},
        {"German umlauts", "\u00DCbersicht", "\u00FCBERSICHT", true},
        {"capital sharp s", "Stra\u00DFe", "STRA\u1E9EE", true},
        {"ss is not sharp s under simple folding", "Stra\u00DFe", "STRASSE", false},
        {"Greek with final sigma", "\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2",
         "\u03C3\u038A\u03A3\u03A5\u03A6\u039F\u03A3", true},
        {"Cyrillic", "\u0417\u0430\u0434\u0430\u0447\u0430", "\u0417\u0410\u0414\u0410\u0427\u0410", true},
        {"Kelvin sign", "Kilo", "\u212Ailo", true},
        {"Deseret, four bytes", "\U00010400", "\U00010428", true},
        {"dotted capital I is not i under simple folding", "istanbul", "\u0130stanbul", false},
    };
    for (const testCase& c : cases) {
        ledger l;
        ASSERT_TRUE(l.addTask(c.existing, false).ok()) << c.label;
        const status s = l.addTask(c.candidate, true);
        if (c.duplicate) {
            ASSERT_FALSE(s.ok()) << c.label;
            EXPECT_EQ(s.error().text, duplicateError) << c.label;
            // The task already there keeps its own spelling; a refused duplicate neither replaces
            // nor renames it.
            EXPECT_EQ(names(l), std::vector<std::string>{c.existing}) << c.label;
            EXPECT_EQ(l.NextTaskID, 1) << c.label;
        } else {
            EXPECT_TRUE(s.ok()) << c.label;
            EXPECT_EQ(l.Tasks.size(), 2u) << c.label;
        }
    }
}

// IDs are handed out once: refusals use none, removals free none.
TEST(AddTask, IdsKeepRisingAcrossRefusalsAndRemovals) {
    ledger l;
    ASSERT_TRUE(l.addTask("Alpha", false).ok());
    ASSERT_TRUE(l.addTask("Beta", true).ok());
    // Refused because it folds to the same text as "Alpha"; the single space below is refused
    // because trimming leaves nothing. Neither takes an ID, so "Gamma" gets 3 and not 5.
    ASSERT_FALSE(l.addTask("alpha", false).ok());
    ASSERT_FALSE(l.addTask(" ", false).ok());
    ASSERT_TRUE(l.addTask("Gamma", false).ok());
    EXPECT_EQ(ids(l), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(l.NextTaskID, 3);

    ASSERT_TRUE(l.removeTask(3));  // the highest ID
    // NextTaskID is still 3 after the removal, so this task gets 4. Taking the highest ID in the
    // list plus one would hand out 3 a second time, and spans recorded for the removed task would
    // seem to belong to this one.
    ASSERT_TRUE(l.addTask("Delta", false).ok());
    EXPECT_EQ(ids(l), (std::vector<std::int64_t>{1, 2, 4}));

    ASSERT_TRUE(l.removeTask(1));
    ASSERT_TRUE(l.removeTask(2));
    // Tasks is now empty, yet the next ID is 5: the count lives in NextTaskID and not in the list.
    ASSERT_TRUE(l.removeTask(4));
    ASSERT_TRUE(l.addTask("Alpha", false).ok());  // a removed task's name is free again
    EXPECT_EQ(ids(l), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(l.NextTaskID, 5);
}

TEST(AddTask, ContinuesFromTheLastIdOfALoadedLedger) {
    ledger l;
    // Pushed straight into the list, as loading would do, so addTask has not moved NextTaskID and
    // the test sets it itself. The new task must get 10, from NextTaskID, and not 8, from the
    // highest task.
    l.Tasks.push_back(task{7, "Old", false});
    l.NextTaskID = 9;  // task 8 and 9 were removed earlier
    ASSERT_TRUE(l.addTask("New", true).ok());
    EXPECT_EQ(ids(l), (std::vector<std::int64_t>{7, 10}));
}

// The last ID that can be given. Adding one to it would overflow a signed integer, which is
// undefined behaviour in C++, so addTask has to refuse before it counts up.
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
const std::string noIdLeft = "No task can be added: this history has used every task ID.";

// A negative NextTaskID counts as zero: from -5 the next ID is 1, not -4. As given IDs are
// positive, the table can use 0 to mark a refusal.
TEST(AddTask, GivesPositiveIdsUpToTheLargestAndThenRefuses) {
    const struct {
        const char* label;
        std::int64_t nextTaskId;
        std::int64_t given;  // 0: refused
    } cases[] = {
        {"one below the largest", largest - 1, largest},
        {"the largest", largest, 0},
        {"negative", -5, 1},
        {"the most negative", std::numeric_limits<std::int64_t>::min(), 1},
    };
    for (const auto& c : cases) {
        ledger l;
        l.NextTaskID = c.nextTaskId;
        const status s = l.addTask("Report", false);
        if (c.given == 0) {
            ASSERT_FALSE(s.ok()) << c.label;
            EXPECT_EQ(s.error().text, noIdLeft) << c.label;
            EXPECT_TRUE(l.Tasks.empty()) << c.label;
            EXPECT_FALSE(l.Tasks.everHeld) << c.label;
            // The refusal leaves NextTaskID at the largest value; if it wrapped or went back to
            // zero, the next call would give out old IDs again.
            EXPECT_EQ(l.NextTaskID, c.nextTaskId) << c.label;
            continue;
        }
        ASSERT_TRUE(s.ok()) << c.label << ": " << s.error().text;
        EXPECT_EQ(ids(l), std::vector<std::int64_t>{c.given}) << c.label;
        EXPECT_EQ(l.NextTaskID, c.given) << c.label;
    }

    // The last ID is given once; the next task is refused, the one before stays.
    ledger l;
    l.NextTaskID = largest - 1;
    ASSERT_TRUE(l.addTask("Last", false).ok());
    // The first task took the largest ID, so NextTaskID now equals it and has no successor.
    const status refused = l.addTask("One more", false);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, noIdLeft);
    EXPECT_EQ(ids(l), std::vector<std::int64_t>{largest});
}

// What a damaged file's task IDs settle to, and the ID that the next task gets.
TEST(SettleTaskIds, DamagedFilesLoadAndContinueWithAnUnusedPositiveId) {
    // Wraps the members in an object with a version. They follow a comma, so an empty text would
    // leave a trailing comma, which is not valid JSON.
    const auto file = [](const std::string& members) { return R"({"Version":1,)" + members + "}"; };
    // Has neither braces nor a trailing comma, so that a row can add a TaskID to the same object.
    const std::string activeSpan = R"("Start":"2025-03-04T09:00:00Z","End":"2025-03-04T09:10:00Z","Kind":"Active")";
    const struct {
        const char* label;
        std::string text;
        std::vector<std::int64_t> taskIds;  // after loading
        // In each row this is the largest of zero, the file's own NextTaskID, the task IDs and the
        // TaskID of any closed or open span. With task 3, NextTaskID 3 and a span of task 12, it
        // is 12.
        std::int64_t nextTaskId;            // after loading
        std::int64_t nextGiven;             // 0: adding is refused
    } cases[] = {
        {"an ordinary file", file(R"("Tasks":[{"ID":1,"Name":"A"},{"ID":3,"Name":"B"}],"NextTaskID":4)"), {1, 3}, 4, 5},
        {"NextTaskID below a task", file(R"("Tasks":[{"ID":1,"Name":"A"},{"ID":5,"Name":"B"}],"NextTaskID":2)"),
         {1, 5}, 5, 6},
        {"NextTaskID at the largest value", file(R"("Tasks":[{"ID":1,"Name":"A"}],"NextTaskID":9223372036854775807)"),
         {1}, largest, 0},
        {"a task at the largest value", file(R"("Tasks":[{"ID":9223372036854775807,"Name":"A"}],"NextTaskID":1)"),
         {largest}, largest, 0},
        {"a negative NextTaskID", file(R"("NextTaskID":-3)"), {}, 0, 1},
        {"the most negative NextTaskID", file(R"("NextTaskID":-9223372036854775808)"), {}, 0, 1},
        {"negative task IDs are kept", file(R"("Tasks":[{"ID":-7,"Name":"A"}],"NextTaskID":-8)"), {-7}, 0, 1},
        {"null elements hold no task",
         file(R"("Tasks":[null,{"ID":2,"Name":"B"},null,{}],"NextTaskID":2)"), {2}, 2, 3},
        {"an element with a name but no ID is a task", file(R"("Tasks":[{"Name":"A"}],"NextTaskID":0)"), {0}, 0, 1},
        {"duplicate IDs are kept", file(R"("Tasks":[{"ID":4,"Name":"A"},{"ID":4,"Name":"B"}],"NextTaskID":1)"),
         {4, 4}, 4, 5},
        {"a removed task's spans keep its ID",
         file(R"("Tasks":[{"ID":3,"Name":"A"}],"History":[{)" + activeSpan + R"(,"TaskID":12}],"NextTaskID":3)"),
         {3}, 12, 13},
        {"the open span's task", file(R"("Current":{)" + activeSpan + R"(,"TaskID":20},"NextTaskID":0)"), {}, 20, 21},
    };
    for (const auto& c : cases) {
        ledger l;
        ASSERT_TRUE(decodeHistory(c.text, l).ok()) << c.label;
        // Has to come before addTask. If NextTaskID stayed at 3 in the row whose span belongs to
        // task 12, later tasks would in time reach 12 and take over that span. The task IDs
        // themselves stay as the file has them, even negative or repeated ones.
        settleTaskIds(l);
        EXPECT_EQ(ids(l), c.taskIds) << c.label;
        EXPECT_EQ(l.NextTaskID, c.nextTaskId) << c.label;
        const std::vector<std::int64_t> before = ids(l);
        // No row uses this name, so a refusal can only come from the IDs.
        const status added = l.addTask("New task", false);
        if (c.nextGiven == 0) {
            ASSERT_FALSE(added.ok()) << c.label;
            EXPECT_EQ(added.error().text, noIdLeft) << c.label;
            EXPECT_EQ(ids(l), before) << c.label;
        } else {
            ASSERT_TRUE(added.ok()) << c.label;
            // A new task goes to the end of the list, so back() is the one just added.
            EXPECT_EQ(l.Tasks.back().ID, c.nextGiven) << c.label;
        }
    }
}

TEST(RemoveTask, RefusedForTheOpenSpansTaskWhateverItsKind) {
    for (const spanKind kind : {kind::active, kind::idle, kind::away, kind::paused}) {
        ledger l;
        ASSERT_TRUE(l.addTask("Alpha", false).ok());
        ASSERT_TRUE(l.addTask("Beta", false).ok());
        // Only an Active span gets an application name here; the other kinds are built with an
        // empty one.
        entry open = span(kind, kind == kind::active ? "A" : "", "09:00:00", "09:10:00");
        open.TaskID = 2;
        open.TaskName = "Beta";
        // Set directly because start opens an Active span, and this test needs an open span of
        // every kind.
        l.Current = open;
        EXPECT_FALSE(l.removeTask(2)) << kind;
        EXPECT_EQ(ids(l), (std::vector<std::int64_t>{1, 2})) << kind;
        // An open span holds back only its own task; any other can be removed while tracking runs.
        EXPECT_TRUE(l.removeTask(1)) << kind;
        EXPECT_EQ(ids(l), (std::vector<std::int64_t>{2})) << kind;
    }
}

TEST(RemoveTask, RemovesEveryTaskOfTheIdAndKeepsTheOrder) {
    struct testCase {
        const char* label;
        std::int64_t id;
        std::vector<std::int64_t> left;
    };
    const testCase cases[] = {
        {"first", 1, {2, 3, 2, 4}},
        {"middle, twice in a hand-edited file", 2, {1, 3, 4}},
        {"last", 4, {1, 2, 3, 2}},
        {"unknown", 99, {1, 2, 3, 2, 4}},
        {"zero", 0, {1, 2, 3, 2, 4}},
    };
    for (const testCase& c : cases) {
        ledger l;
        // The list size in the name keeps the two tasks of ID 2 apart: they become "Task 2/1" and
        // "Task 2/3".
        for (const std::int64_t id : {1, 2, 3, 2, 4}) {
            l.Tasks.push_back(task{id, "Task " + std::to_string(id) + "/" + std::to_string(l.Tasks.size()), false});
        }
        // True means that the removal was not refused, not that a task was found: IDs 99 and 0
        // match nothing and still give true.
        EXPECT_TRUE(l.removeTask(c.id)) << c.label;
        EXPECT_EQ(ids(l), c.left) << c.label;
    }
}

// Spans keep the task's name after the task is gone.
TEST(RemoveTask, RecordedSpansAndTheirLabelsStay) {
    ledger l;
    ASSERT_TRUE(l.addTask("Report", false).ok());
    l.start(at("09:00:00"), l.Tasks[0], "A");
    l.finish();  // End is still Start: nothing recorded
    l.start(at("09:00:00"), l.Tasks[0], "A");
    // Moves End one second past Start, so the finish below records the span.
    l.sample(at("09:00:01"), 0s, "A");
    // Must come before removeTask, which refuses the task of an open span.
    l.finish();
    ASSERT_TRUE(l.removeTask(1));
    ASSERT_EQ(l.History.size(), 1u);
    EXPECT_EQ(l.History[0].TaskID, 1);
    // The task is gone from Tasks by now, so the label can only come from the name stored in the
    // span.
    EXPECT_EQ(label(l.History[0]), "Report");
}

TEST(Label, NamesTheTaskOrGeneralTracking) {
    entry general = span(kind::active, "A", "09:00:00", "09:10:00");
    EXPECT_EQ(label(general), "General tracking");
    entry tracked = general;
    tracked.TaskID = 3;
    tracked.TaskName = "Report";
    EXPECT_EQ(label(tracked), "Report");
}

// Open span Active A from 09:00:00, last sampled 09:10:00.
TEST(Close, RecordsOnlySpansThatEndAfterTheyStart) {
    struct testCase {
        const char* label;
        const char* closeAt;
        // Spans as text: kind, application if there is one, then start and end. A span still open
        // would end in "open", so these rows also check that close left none open.
        std::vector<std::string> expected;
    };
    const testCase cases[] = {
        {"after the last sample", "09:20:00", {"Active A 09:00:00..09:20:00"}},
        {"at the last sample", "09:10:00", {"Active A 09:00:00..09:10:00"}},
        {"before the last sample", "09:05:00", {"Active A 09:00:00..09:05:00"}},
        {"one nanosecond after the start", "09:00:00.000000001", {"Active A 09:00:00..09:00:00.000000001"}},
        {"at the start: dropped", "09:00:00", {}},
        {"before the start: dropped", "08:59:59", {}},
    };
    for (const testCase& c : cases) {
        ledger l = timeline::sessionWith(span(kind::active, "A", "09:00:00", "09:10:00"));
        // The given time becomes the end even when it lies before the last sample: closing at
        // 09:05:00 cuts the span back from 09:10:00.
        l.close(at(c.closeAt));
        EXPECT_EQ(spans(l), c.expected) << c.label;
        // Closing a span does not end the session, even when the span is dropped; finish is what
        // clears SessionStart.
        EXPECT_EQ(l.SessionStart, at("09:00:00")) << c.label;
    }
}

TEST(Close, WithoutAnOpenSpanChangesNothing) {
    ledger l;
    l.History.push_back(span(kind::idle, "", "08:00:00", "08:30:00"));
    // The recorded idle span must keep its end at 08:30:00; close may not stretch the last entry
    // of the history when nothing is open.
    l.close(at("09:00:00"));
    EXPECT_EQ(spans(l), std::vector<std::string>{"Idle 08:00:00..08:30:00"});
}

// Open span Active A, 09:00:00 to 09:10:00, of task 4 "Report".
TEST(SwitchTo, SplitsOnlyOnANewKindOrApplication) {
    struct testCase {
        const char* label;
        const char* switchAt;
        spanKind kind;
        const char* app;
        std::vector<std::string> expected;
    };
    const testCase cases[] = {
        {"same Kind and application, later", "09:20:00", kind::active, "A", {"Active A 09:00:00..09:10:00 open"}},
        {"same Kind and application, at the start", "09:00:00", kind::active, "A",
         {"Active A 09:00:00..09:10:00 open"}},
        {"same Kind and application, before the start", "08:00:00", kind::active, "A",
         {"Active A 09:00:00..09:10:00 open"}},
        {"another application", "09:10:00", kind::active, "B",
         {"Active A 09:00:00..09:10:00", "Active B 09:10:00..09:10:00 open"}},
        {"application names compare exactly", "09:10:00", kind::active, "a",
         {"Active A 09:00:00..09:10:00", "Active a 09:10:00..09:10:00 open"}},
        {"another Kind", "09:05:00", kind::idle, "", {"Active A 09:00:00..09:05:00", "Idle 09:05:00..09:05:00 open"}},
        {"another Kind at the start: dropped", "09:00:00", kind::paused, "", {"Paused 09:00:00..09:00:00 open"}},
        {"another Kind before the start: dropped, takes over the start", "08:59:00", kind::away, "",
         {"Away 09:00:00..09:00:00 open"}},
    };
    for (const testCase& c : cases) {
        entry open = span(kind::active, "A", "09:00:00", "09:10:00");
        open.TaskID = 4;
        open.TaskName = "Report";
        ledger l = timeline::sessionWith(open);
        // With the same kind and application nothing moves, not even the end: a switch at 09:20:00
        // leaves it at 09:10:00. Otherwise the old span closes and the new one opens at the same
        // instant, so no gap appears. A switch at 08:59:00 drops the old span, and the new one
        // starts at 09:00:00, so it never reaches back before the span it replaces.
        l.switchTo(at(c.switchAt), c.kind, c.app);
        EXPECT_EQ(spans(l), c.expected) << c.label;
        // The entries include the open span, so this checks that the new span inherits the task
        // from the one it replaces.
        for (const entry& e : l.entries()) {
            EXPECT_EQ(e.TaskID, 4) << c.label;
            EXPECT_EQ(e.TaskName, "Report") << c.label;
        }
        EXPECT_EQ(l.SessionStart, at("09:00:00")) << c.label;
    }
}

TEST(Start, OpensOneActiveSpan) {
    ledger l;
    l.History.push_back(span(kind::active, "A", "08:00:00", "08:30:00"));
    // This task is not in Tasks, which is empty: start takes the ID and name from its argument
    // without needing the task in the list.
    l.start(at("09:00:00"), task{3, "Report", true}, "Editor");
    EXPECT_EQ(l.SessionStart, at("09:00:00"));
    EXPECT_EQ(spans(l),
              (std::vector<std::string>{"Active A 08:00:00..08:30:00", "Active Editor 09:00:00..09:00:00 open"}));
    EXPECT_EQ(l.Current->TaskID, 3);
    EXPECT_EQ(l.Current->TaskName, "Report");

    // The span was never sampled, so its end equals its start and finish drops it.
    l.finish();
    // A default task stands for no task: its ID is 0 and the span is labelled as general tracking.
    l.start(at("10:00:00"), task{}, "Editor");
    EXPECT_EQ(l.Current->TaskID, 0);
    EXPECT_EQ(label(*l.Current), "General tracking");
}

TEST(Finish, ClosesTheOpenSpanAtItsLastSample) {
    struct testCase {
        const char* label;
        entry open;
        std::vector<std::string> expected;
    };
    const testCase cases[] = {
        {"sampled span", span(kind::idle, "", "09:00:00", "09:10:00"), {"Idle 09:00:00..09:10:00"}},
        {"never sampled: dropped", span(kind::active, "A", "09:00:00", "09:00:00"), {}},
    };
    for (const testCase& c : cases) {
        ledger l = timeline::sessionWith(c.open);
        // Unlike close, finish takes no time: the end stays at the last sample. A span with
        // 09:00:00 at both ends has no length and is dropped.
        l.finish();
        EXPECT_EQ(spans(l), c.expected) << c.label;
        EXPECT_TRUE(l.SessionStart.isZero()) << c.label;
    }
}

TEST(Finish, WithoutAnOpenSpanOnlyClearsTheSessionStart) {
    ledger l;
    l.History.push_back(span(kind::active, "A", "08:00:00", "08:30:00"));
    // Set by hand to get a session start without an open span, which finish must still clear.
    l.SessionStart = at("08:00:00");
    l.finish();
    EXPECT_TRUE(l.SessionStart.isZero());
    EXPECT_EQ(spans(l), std::vector<std::string>{"Active A 08:00:00..08:30:00"});
}

TEST(Entries, GivesTheHistoryAndACopyOfTheOpenSpan) {
    ledger l;
    EXPECT_TRUE(l.entries().empty());
    l.History.push_back(span(kind::active, "A", "08:00:00", "08:30:00"));
    l.History.push_back(span(kind::idle, "", "08:30:00", "08:40:00"));

    const spanView closedOnly = l.entries();
    ASSERT_EQ(closedOnly.size(), 2u);
    EXPECT_EQ(timeline::describe(closedOnly[1]), "Idle 08:30:00..08:40:00");

    l.start(at("09:00:00"), task{}, "A");
    l.sample(at("09:00:01"), 0s, "A");
    // Taken while the open span ends at 09:00:01. The loop below reads it after another sample and
    // must still see that end. History does not change in between, since the test promises a copy
    // of the open span alone.
    const spanView withOpen = l.entries();
    l.sample(at("09:00:02"), 0s, "A");  // moves the open span, not the copy
    std::vector<std::string> seen;
    for (const entry& e : withOpen) {
        seen.push_back(timeline::describe(e));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Active A 08:00:00..08:30:00", "Idle 08:30:00..08:40:00",
                                              "Active A 09:00:00..09:00:01"}));
    // The open span comes after the two closed ones, at index 2. A fresh call sees the later
    // sample, so the end is now 09:00:02.
    EXPECT_EQ(timeline::describe(l.entries()[2]), "Active A 09:00:00..09:00:02");
}

}  // namespace
}  // namespace lumbrel
