// Recovering a damaged history: whatever the damage, the result loads, and every record that the
// damage did not touch is in it.
#include "ledger/history/history_rescue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ledger/history/history_codec.h"
#include "ledger/history/store.h"

namespace lumbrel {
namespace {

// Records as the file holds them. A task name holds braces and quotes that look like a record,
// an unknown key holds an object, and the open span is the last record.
const std::vector<std::string> taskRecords = {
    R"({"ID":1,"Name":"Inbox","Weekly":false})",
    R"({"ID":4,"Name":"{\"ID\":9,\"Name\":\"fake\"} \u003c","Weekly":true})",
};
// The times are not in order: the third span starts at 11:00 +01:00, which is 10:00Z and before
// the second one starts. Its TaskID 12 has no record in taskRecords. The tests of lost ranges and
// of NextTaskID count on both.
const std::vector<std::string> spanRecords = {
    R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00.25Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"})",
    R"({"Start":"2025-03-05T10:30:00.25Z","End":"2025-03-05T10:45:00Z","TaskID":0,"TaskName":"","App":"","Kind":"Idle","Extra":{"x":[1,2]}})",
    R"({"Start":"2025-03-05T11:00:00+01:00","End":"2025-03-05T11:20:00+01:00","TaskID":12,"TaskName":"Removed","App":"code","Kind":"Active"})",
};
// Kept apart from spanRecords because the file holds it under Current, not in History.
// recordsOfSample appends it to the spans, since loading closes it into the history.
const std::string openRecord =
    R"({"Start":"2025-03-05T12:00:00Z","End":"2025-03-05T12:05:00Z","TaskID":4,"TaskName":"Build","App":"make","Kind":"Active"})";

// The comma goes in front of a record once there is text before it, so three records get two
// commas and an empty list gives an empty string.
std::string join(const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& r : records) text += (text.empty() ? "" : ",") + r;
    return text;
}

// Built from the record strings themselves, so that recordsOfSample can find the byte range of
// each one by searching for it. It must stay below them, because globals of one source file are
// initialised in the order of their definitions. The corrections test also counts on the closing
// brace and the line feed being the last two bytes.
const std::string sample = R"({"Version":1,"Tasks":[)" + join(taskRecords) + R"(],"History":[)" + join(spanRecords) +
                           R"(],"Current":)" + openRecord + R"(,"SessionStart":"2025-03-05T09:00:00Z","NextTaskID":5})" +
                           "\n";

// One line per record, comparable across ledgers.
std::vector<std::string> taskLines(const ledger& l) {
    std::vector<std::string> lines;
    // The first task of the sample becomes 1|Inbox|d, so a change in any of the three fields gives
    // a different line.
    for (const task& t : l.Tasks) lines.push_back(std::to_string(t.ID) + "|" + t.Name + "|" + (t.Weekly ? "w" : "d"));
    return lines;
}
// The instants are written with their offset, so a span that lost its zone differs here even if it
// still names the same moment.
std::vector<std::string> spanLines(const ledger& l) {
    std::vector<std::string> lines;
    for (const entry& e : l.History) {
        lines.push_back(formatRfc3339(e.Start) + "|" + formatRfc3339(e.End) + "|" + std::to_string(e.TaskID) + "|" +
                        e.TaskName + "|" + e.App + "|" + std::string(kindText(e.Kind)));
    }
    return lines;
}

// The byte range is half open: position p lies in the record when begin <= p < end, and a text cut
// at `end` still holds the record whole.
struct sampleRecord {
    bool isTask;
    std::size_t index;  // into the full ledger's Tasks or History (the open span is History's last)
    std::size_t begin;  // byte range of the record in the sample
    std::size_t end;
};

std::vector<sampleRecord> recordsOfSample() {
    std::vector<sampleRecord> records;
    for (std::size_t i = 0; i < taskRecords.size(); ++i) {
        // The first match is the right one because no two records have the same text. The
        // look-alike inside the name of task 4 has its quotes escaped and equals none of them.
        const std::size_t at = sample.find(taskRecords[i]);
        records.push_back({true, i, at, at + taskRecords[i].size()});
    }
    std::vector<std::string> spans = spanRecords;
    // Appended last, the open span gets index 3, the place it takes in History once loadText has
    // closed it.
    spans.push_back(openRecord);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::size_t at = sample.find(spans[i]);
        records.push_back({false, i, at, at + spans[i].size()});
    }
    return records;
}

// The rescue of `damaged` loads, keeps its NextTaskID above every id, and holds exactly the
// records of the sample for which `kept` is true (in file order), plus any it may add.
template <class Kept>
void expectRescue(const std::string& damaged, Kept kept, bool exactly) {
    // The statics are set on the first call for each type of Kept, so the sample is not loaded
    // again on later calls. Some tests call this once for each byte of the sample.
    static const ledger full = loadText(sample).value();
    static const auto allTasks = taskLines(full);
    static const auto allSpans = spanLines(full);
    static const auto records = recordsOfSample();
    const rescueOutcome rescued = rescueHistory(damaged);
    ASSERT_FALSE(rescued.foreignVersion);
    const ledger& l = rescued.recovered;
    // Encoding and loading again shows that the rescued ledger can be written as a file the normal
    // loader accepts, not just that it looks right in memory.
    const result<ledger> reloaded = loadText(encodeHistory(l));
    EXPECT_TRUE(reloaded.ok()) << reloaded.err().text;
    // Equality passes, because NextTaskID may be the highest id in use: the undamaged sample gives
    // 12 and has a span of task 12.
    for (const task& t : l.Tasks) EXPECT_GE(l.NextTaskID, t.ID);
    for (const entry& e : l.History) EXPECT_GE(l.NextTaskID, e.TaskID);
    EXPECT_EQ(rescued.tasks, l.Tasks.size());
    EXPECT_EQ(rescued.spans, l.History.size());

    std::vector<std::string> wantTasks;
    std::vector<std::string> wantSpans;
    for (const sampleRecord& r : records) {
        // Tasks and spans are indexed separately, so isTask picks both the list to read from and
        // the list to fill.
        if (kept(r)) (r.isTask ? wantTasks : wantSpans).push_back((r.isTask ? allTasks : allSpans)[r.index]);
    }
    const auto gotTasks = taskLines(l);
    const auto gotSpans = spanLines(l);
    // Damage inside a string can leave a record that still reads but says something else: Inbox
    // with its first letter overwritten by a brace is still a valid name. Its line is not among
    // the wanted ones, so the loose form only asks that the untouched records are present and
    // ignores extra lines and order.
    if (exactly) {
        EXPECT_EQ(gotTasks, wantTasks);
        EXPECT_EQ(gotSpans, wantSpans);
    } else {
        for (const auto& want : wantTasks) EXPECT_NE(std::find(gotTasks.begin(), gotTasks.end(), want), gotTasks.end()) << want;
        for (const auto& want : wantSpans) EXPECT_NE(std::find(gotSpans.begin(), gotSpans.end(), want), gotSpans.end()) << want;
    }
}

// Checks the sample itself, since the other tests measure their damage against its loaded form.
// The file says NextTaskID 5, and the span of task 12 raises that to 12.
TEST(HistoryRescue, TheSampleLoadsAndIsRecoveredWhole) {
    ASSERT_TRUE(loadText(sample).ok()) << loadText(sample).err().text;
    const rescueOutcome rescued = rescueHistory(sample);
    EXPECT_TRUE(rescued.losses.empty());
    EXPECT_EQ(rescued.tasks, 2u);
    EXPECT_EQ(rescued.spans, 4u) << "the open span is closed into the history, as loading does";
    EXPECT_EQ(rescued.recovered.NextTaskID, 12) << "above the id of a removed task that a span still names";
    // Loading raises NextTaskID above every id too, so the rescue of an undamaged file is its load.
    EXPECT_EQ(encodeHistory(rescued.recovered), encodeHistory(loadText(sample).value()));
}

TEST(HistoryRescue, NoiseListsTheFirstHundredLossesAndCountsTheRest) {
    // Each `{"Start":1` is a span record broken by the next brace; one whole span follows them.
    std::string noise;
    // One fragment is 10 bytes long, so fragment i starts at byte 10 * i. The offsets checked
    // below are therefore 0, 10, 20 and so on.
    for (int i = 0; i < 250; ++i) noise += R"({"Start":1)";
    // TaskID, TaskName and App are left out here and the span still counts, so these missing keys
    // do not cost a record, while a value of the wrong type does.
    noise += R"(,{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:00:00Z","Kind":"Active"})";
    const rescueOutcome rescued = rescueHistory(noise);
    EXPECT_EQ(rescued.spans, 1u);
    EXPECT_EQ(rescued.lostRecords, 250u);
    ASSERT_EQ(rescued.losses.size(), listedLosses);
    for (std::size_t i = 0; i < rescued.losses.size(); ++i) {
        EXPECT_EQ(rescued.losses[i].offset, 10 * i) << "the first ones, in the order of the file";
        EXPECT_EQ(rescued.losses[i].what, "span");
    }
}

TEST(HistoryRescue, ACutAtAnyByteKeepsEveryRecordBeforeIt) {
    // Runs from the empty text up to and including the whole sample, hence the <=.
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        // `end` is exclusive, so with r.end == cut the last byte of the record is still there. The
        // comparison is exact because a record cut short must not turn up in part.
        expectRescue(sample.substr(0, cut), [&](const sampleRecord& r) { return r.end <= cut; }, true);
    }
}

TEST(HistoryRescue, ABrokenValueLosesOnlyItsRecord) {
    // The first match of `from` in the sample must be the intended value. Its leading quote
    // matters: "ID":4, finds task 4 but does not match the tail of "TaskID":4, and "Start": does
    // not match inside "SessionStart":.
    struct breakage {
        const char* label;
        std::string from;  // a value as the sample holds it, with its key
        std::string to;
    };
    const std::vector<breakage> cases = {
        {"task id of the wrong type", R"("ID":1,)", R"("ID":"1",)"},
        {"task id out of range", R"("ID":4,)", R"("ID":99999999999999999999,)"},
        {"task id with a fraction", R"("ID":4,)", R"("ID":4.5,)"},
        {"task name of the wrong type", R"("Name":"Inbox")", R"("Name":17)"},
        {"weekly of the wrong type", R"("Weekly":true)", R"("Weekly":"yes")"},
        {"start of the wrong type", R"("Start":"2025-03-05T09:00:00Z")", R"("Start":20250305)"},
        {"start not a date", R"("Start":"2025-03-05T09:00:00Z")", R"("Start":"2025-02-30T09:00:00Z")"},
        {"end not an instant", R"("End":"2025-03-05T10:45:00Z")", R"("End":"yesterday")"},
        {"end without a zone", R"("End":"2025-03-05T11:20:00+01:00")", R"("End":"2025-03-05T11:20:00")"},
        {"task id of a span a string", R"("TaskID":12)", R"("TaskID":"twelve")"},
        {"app of the wrong type", R"("App":"mail")", R"("App":["mail"])"},
        {"kind of the wrong type", R"("Kind":"Idle")", R"("Kind":false)"},
        {"open span's start", R"("Start":"2025-03-05T12:00:00Z")", R"("Start":"2025-03-05T12:00:00ZZ")"},
    };
    const auto records = recordsOfSample();
    for (const breakage& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t at = sample.find(c.from);
        ASSERT_NE(at, std::string::npos);
        std::string damaged = sample;
        damaged.replace(at, c.from.size(), c.to);
        // Makes sure that the damage matters: a case the normal loader accepts would show nothing
        // about the rescue.
        ASSERT_FALSE(loadText(damaged).ok());
        const auto broken = std::find_if(records.begin(), records.end(),
                                         [&](const sampleRecord& r) { return r.begin <= at && at < r.end; });
        ASSERT_NE(broken, records.end());
        // No two records start at the same byte, so `begin` is enough to tell the broken one from
        // the rest.
        expectRescue(damaged, [&](const sampleRecord& r) { return r.begin != broken->begin; }, true);
        const rescueOutcome rescued = rescueHistory(damaged);
        ASSERT_EQ(rescued.losses.size(), 1u);
        EXPECT_EQ(rescued.losses[0].offset, broken->begin);
        EXPECT_EQ(rescued.losses[0].what, broken->isTask ? "task" : "span");
        // Takes the text between the first two quotes. For "ID":1, the second quote is at position
        // 3, so substr(1, 2) gives ID. The rfind from position 0 below then matches only if the
        // reason starts with "ID:".
        const std::string key = c.from.substr(1, c.from.find('"', 1) - 1);
        EXPECT_EQ(rescued.losses[0].reason.rfind(key + ":", 0), 0u) << rescued.losses[0].reason;
    }
}

TEST(HistoryRescue, RecordsOfCorrectionsAreRecoveredAsCorrections) {
    // A correction shares TaskID and TaskName with a span, but is never taken for one.
    const std::string removed =
        R"({"From":"2025-03-05T09:30:00Z","To":"2025-03-05T10:00:00Z","As":"Remove","TaskID":0,"TaskName":"",)"
        R"("Made":"2025-03-05T13:00:00Z"})";
    const std::string given =
        R"({"From":"2025-03-05T10:00:00Z","To":"2025-03-05T10:15:00Z","As":"Task","TaskID":1,"TaskName":"Inbox",)"
        R"("Made":"2025-03-05T13:05:00Z"})";
    std::string withCorrections = sample;
    // size() - 2 is the position of the closing brace, which stands before the line feed, so the
    // new member lands after NextTaskID and inside the object.
    withCorrections.insert(withCorrections.size() - 2, R"(,"Corrections":[)" + removed + "," + given + "]");
    const ledger whole = loadText(withCorrections).value();
    ASSERT_EQ(whole.Corrections.size(), 2u);

    const rescueOutcome rescued = rescueHistory(withCorrections);
    EXPECT_TRUE(rescued.losses.empty());
    EXPECT_EQ(encodeHistory(rescued.recovered), encodeHistory(whole));

    std::string damaged = withCorrections;
    // 11 is the length of "As":"Task", which only the second correction holds, so the first must
    // survive. The span count of 4 below shows that the broken correction was not counted as a
    // span either.
    damaged.replace(damaged.find(R"("As":"Task")"), 11, R"("As":7)");
    const rescueOutcome broken = rescueHistory(damaged);
    ASSERT_EQ(broken.losses.size(), 1u);
    EXPECT_EQ(broken.losses[0].what, "correction");
    EXPECT_EQ(broken.lostCorrections, 1u);
    EXPECT_EQ(broken.spans, 4u);
    ASSERT_EQ(broken.recovered.Corrections.size(), 1u);
    EXPECT_EQ(broken.recovered.Corrections[0].As, "Remove");
}

TEST(HistoryRescue, LostRangesAreTheTimeOfTheLostRecordsOnly) {
    // Each range is printed as its start and end with their offsets, so the expected strings also
    // show which record a bound was taken from.
    const auto rangesOf = [](const std::string& bytes) {
        std::vector<std::string> out;
        for (const auto& [from, to] : rescueHistory(bytes).lostRanges) {
            out.push_back(formatRfc3339(from) + " " + formatRfc3339(to));
        }
        return out;
    };
    // The second span broken: from the first's End to the third's Start, and over its own times,
    // since the third begins before it (10:00Z).
    std::string middle = sample;
    middle.replace(middle.find(R"("Kind":"Idle")"), 13, R"("Kind":false)");
    // One range from 10:00Z to 10:45Z. Its start is the third span's Start in that span's own
    // zone, and its end is the End of the lost span, which is still used although the Kind is
    // broken.
    EXPECT_EQ(rangesOf(middle), (std::vector<std::string>{"2025-03-05T11:00:00+01:00 2025-03-05T10:45:00Z"}));
    // Cut inside the open span: everything after the last span read.
    const std::string cut = sample.substr(0, sample.find(R"("End":"2025-03-05T12:05:00Z")"));
    // The last whole span in the file ends at 11:20 +01:00, which is 10:20Z and earlier than the
    // second span's end at 10:45Z, so the order of the file decides where the range starts. No
    // later span bounds it, so it runs to the end of the year 9999.
    EXPECT_EQ(rangesOf(cut), (std::vector<std::string>{"2025-03-05T11:20:00+01:00 9999-12-31T23:59:59.999999999Z"}));
    // A broken task loses no time; nothing readable at all loses all of it.
    std::string task = sample;
    task.replace(task.find(R"("Weekly":false)"), 14, R"("Weekly":"no")");
    EXPECT_EQ(rangesOf(task), std::vector<std::string>{});
    EXPECT_EQ(rangesOf(std::string(64, '\0')),
              (std::vector<std::string>{"0001-01-01T00:00:00Z 9999-12-31T23:59:59.999999999Z"}));

    // A backup gives only its time inside them, cut at their ends.
    ledger backup;
    backup.History.push_back(entry{*parseRfc3339("2025-03-05T10:00:00Z"), *parseRfc3339("2025-03-05T10:40:00Z"), 0, "",
                                   "x", kind::active});
    backup.History.push_back(entry{*parseRfc3339("2025-03-05T11:00:00Z"), *parseRfc3339("2025-03-05T13:00:00Z"), 0, "",
                                   "y", kind::active});
    // One range over two spans: 10:00-10:40 loses its head and becomes 10:30-10:40, and
    // 11:00-13:00 loses its tail and becomes 11:00-11:30. The gap between them stays a gap.
    const ledger part = withinRanges(backup, {{*parseRfc3339("2025-03-05T10:30:00Z"), *parseRfc3339("2025-03-05T11:30:00Z")}});
    ASSERT_EQ(part.History.size(), 2u);
    EXPECT_EQ(formatRfc3339(part.History[0].Start), "2025-03-05T10:30:00Z");
    EXPECT_EQ(formatRfc3339(part.History[0].End), "2025-03-05T10:40:00Z");
    EXPECT_EQ(formatRfc3339(part.History[1].Start), "2025-03-05T11:00:00Z");
    EXPECT_EQ(formatRfc3339(part.History[1].End), "2025-03-05T11:30:00Z");
}

TEST(HistoryRescue, OverwrittenBytesAnywhereKeepEveryRecordTheyMiss) {
    // The first "1," in the sample follows the Version key, so this is the position of the version
    // digit.
    const std::size_t version = sample.find("1,");
    const auto records = recordsOfSample();
    // Four bytes that carry the structure and the strings of JSON, and 0xFF, which cannot occur in
    // valid UTF-8.
    for (const char garbage : {'"', '{', '}', '\\', '\xff'}) {
        for (std::size_t at = 0; at < sample.size(); ++at) {
            if (at == version || sample[at] == garbage) continue;  // another Version is refused, not repaired
            // Where char is signed, '\xff' is -1; the mask makes the message say 255.
            SCOPED_TRACE("byte " + std::to_string(at) + " overwritten with " + std::to_string(garbage & 0xff));
            std::string damaged = sample;
            damaged[at] = garbage;
            // A byte outside the records, such as one in the key Tasks, leaves all six of them
            // wanted.
            expectRescue(damaged, [&](const sampleRecord& r) { return at < r.begin || r.end <= at; }, false);
        }
    }
}

TEST(HistoryRescue, AnotherVersionIsNotRecovered) {
    std::string future = sample;
    future.replace(future.find("\"Version\":1"), 11, "\"Version\":2");
    // The last 40 bytes run from the colon after SessionStart to the line feed. All six records
    // are still whole, so the zero counts below come from the Version and not from the cut.
    future.resize(future.size() - 40);
    const rescueOutcome rescued = rescueHistory(future);
    EXPECT_EQ(rescued.foreignVersion, 2);
    EXPECT_EQ(rescued.tasks + rescued.spans, 0u);
}

TEST(HistoryRescue, NoiseAndEmptyTextRecoverNothing) {
    std::string noise;
    // A fixed formula instead of random numbers, so a failure can be repeated. The largest product
    // is about 158 million, which fits a 32-bit int.
    for (int i = 0; i < 20000; ++i) noise += static_cast<char>((i * 7919 + i / 13) % 256);
    // The third text is a UTF-8 byte order mark followed by a list that ends before its first
    // record.
    for (const std::string& text : {std::string(), std::string("{}"), std::string("\xEF\xBB\xBF{\"Tasks\":["), noise}) {
        const rescueOutcome rescued = rescueHistory(text);
        EXPECT_EQ(rescued.tasks + rescued.spans, 0u);
        EXPECT_TRUE(loadText(encodeHistory(rescued.recovered)).ok());
    }
}

}  // namespace
}  // namespace lumbrel
