// Task IDs: never negative, never used twice, never past the largest 64-bit value, also when the
// history file holds odd values.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ledger/history_codec.h"
#include "ledger/task_ids.h"

namespace lumbrel {
namespace {

// The highest value std::int64_t can hold. Rows near it are written as largest - 1, because
// largest + 1 would overflow a signed integer.
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
// Compared word for word with the status text, so a change of wording in the ledger must be made
// here too.
const std::string noIdLeft = "No task can be added: this history has used every task ID.";

// Keeps the order of l.Tasks and any duplicates, so comparing the result checks the position and
// number of tasks as well as their IDs.
std::vector<std::int64_t> ids(const ledger& l) {
    std::vector<std::int64_t> out;
    for (const task& t : l.Tasks) {
        out.push_back(t.ID);
    }
    return out;
}

// NextTaskID holds the highest ID already used, not the one to give next: starting from largest -
// 1, the task gets largest and the counter then equals it. A negative counter is treated like 0,
// so -5 gives 1.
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
        // A refusal must leave the ledger as it was: no task, everHeld still false and the counter
        // unmoved.
        if (c.given == 0) {
            ASSERT_TRUE(s.has_value()) << c.label;
            EXPECT_EQ(s->text, noIdLeft) << c.label;
            EXPECT_TRUE(l.Tasks.empty()) << c.label;
            EXPECT_FALSE(l.Tasks.everHeld) << c.label;
            EXPECT_EQ(l.NextTaskID, c.nextTaskId) << c.label;
            continue;
        }
        // s->text is read only when the assertion fails, which is exactly when s holds a status.
        ASSERT_FALSE(s.has_value()) << c.label << ": " << s->text;
        EXPECT_EQ(ids(l), std::vector<std::int64_t>{c.given}) << c.label;
        EXPECT_EQ(l.NextTaskID, c.given) << c.label;
    }

    // The last ID is given once; the next task is refused, the one before stays.
    ledger l;
    l.NextTaskID = largest - 1;
    ASSERT_FALSE(l.addTask("Last", false));
    // The counter now stands at largest, so this call has no higher number to give.
    const status refused = l.addTask("One more", false);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, noIdLeft);
    EXPECT_EQ(ids(l), std::vector<std::int64_t>{largest});
}

// What a damaged file's task IDs settle to, and the ID that the next task gets.
TEST(SettleTaskIds, DamagedFilesLoadAndContinueWithAnUnusedPositiveId) {
    // The fixed part ends with a comma, so members must hold at least one member and must not
    // begin with a comma.
    const auto file = [](const std::string& members) { return R"({"Version":1,)" + members + "}"; };
    // Has no braces and no TaskID, so a row can put it inside its own object and append the ID it
    // needs.
    const std::string activeSpan = R"("Start":"2025-03-04T09:00:00Z","End":"2025-03-04T09:10:00Z","Kind":"Active")";
    // The settled counter is the highest of 0, the stored NextTaskID and the task IDs found in
    // Tasks, History and Current. With task 3, a closed span of task 12 and a stored 3 it becomes
    // 12, so the next task gets 13 and the old span is not credited to it.
    const struct {
        const char* label;
        std::string text;
        // In file order. Elements that are null or {} leave no entry: null, ID 2, null, {} loads
        // as just 2.
        std::vector<std::int64_t> taskIds;  // after loading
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
        ASSERT_FALSE(decodeHistory(c.text, l)) << c.label;
        // Settling comes after decoding, since it needs the tasks and spans, and before addTask,
        // which counts on from the settled number.
        settleTaskIds(l);
        EXPECT_EQ(ids(l), c.taskIds) << c.label;
        EXPECT_EQ(l.NextTaskID, c.nextTaskId) << c.label;
        // Copied before the attempt, so that a refusal can be shown to have left the list alone.
        const std::vector<std::int64_t> before = ids(l);
        const status added = l.addTask("New task", false);
        if (c.nextGiven == 0) {
            ASSERT_TRUE(added.has_value()) << c.label;
            EXPECT_EQ(added->text, noIdLeft) << c.label;
            EXPECT_EQ(ids(l), before) << c.label;
        } else {
            ASSERT_FALSE(added.has_value()) << c.label;
            // A new task goes to the end of the list, so back() is the one just added.
            EXPECT_EQ(l.Tasks.back().ID, c.nextGiven) << c.label;
        }
    }
}

}  // namespace
}  // namespace lumbrel
