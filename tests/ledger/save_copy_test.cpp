#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ledger/correction.h"
#include "ledger/history/store.h"
#include "tests/ledger/forwarding_files.h"
#include "tests/ledger/history_samples.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using testing::readFile;

// A read of a part of the history, as fileOps::readPart makes it.
using partRead = std::function<status(const std::string&, std::uint64_t, std::uint64_t, byteSink&, std::span<char>)>;

// The real file operations, counting the reads of a part of the history and able to spoil them.
class watchedFiles final : public testing::forwardingFiles {
public:
    int partReads = 0;
    // Replaces a part read; none reads it as asked.
    partRead spoiled;
    // The identity reported for every file, as an edit that puts the file's times back leaves it.
    std::optional<fileIdentity> reportedIdentity;

    result<std::optional<fileIdentity>> identify(const std::string& path) override {
        if (reportedIdentity) {
            return std::optional<fileIdentity>(*reportedIdentity);
        }
        return real().identify(path);
    }

    status readPart(const std::string& path, std::uint64_t from, std::uint64_t size, byteSink& out,
                    std::span<char> block) override {
        ++partReads;
        return spoiled ? spoiled(path, from, size, out, block) : real().readPart(path, from, size, out, block);
    }
};

// Passes bytes on with the one at `at` changed, as a disk error inside a part would give it.
class flippedAt final : public byteSink {
public:
    flippedAt(byteSink& out, std::uint64_t at) : out_(out), at_(at) {}
    status write(std::string_view bytes) override {
        std::string copy(bytes);
        if (at_ >= seen_ && at_ - seen_ < copy.size()) {
            copy[at_ - seen_] ^= 0x01;
        }
        seen_ += copy.size();
        return out_.write(copy);
    }

private:
    byteSink& out_;
    std::uint64_t at_;
    std::uint64_t seen_ = 0;
};

class SaveCopy : public ::testing::Test {
protected:
    testing::tempFolder temp;
    const std::string path = temp.path("history.json");
    watchedFiles files;
    historyEncoder encoder;
    std::optional<fileIdentity> known;
    bytesDigest knownBytes;

    // Also checks the digest the save gives without reading its spans again: that of the file.
    void saveAndCompare(const ledger& l, const std::string& step) {
        const auto saved = saveIfUnchanged(l, path, encoder, files, known, &knownBytes);
        ASSERT_TRUE(saved) << step << ": " << saved.err().text;
        ASSERT_EQ(saved.value(), saveOutcome::written) << step;
        ASSERT_EQ(readFile(path), encodeHistory(l)) << step;
        ASSERT_EQ(knownBytes, digestOf(readFile(path), knownBytes.cuts)) << step;
        if (!l.History.empty()) {
            ASSERT_GT(knownBytes.cuts.spansSize, 0u) << step << ": the spans are a part of their own";
        }
        ASSERT_EQ(testing::namesIn(temp.path("")), std::set<std::string>{"history.json"}) << step;
    }
};

// Closed spans come from the file this run wrote last; whatever changed between saves, the file
// holds exactly the text a fresh encoding gives.
TEST_F(SaveCopy, SavesCopyTheClosedSpansAndWriteWhatAFreshEncodingWould) {
    ledger l = samples::varied();
    const entry open = *l.Current;
    saveAndCompare(l, "first save");
    EXPECT_EQ(files.partReads, 0) << "nothing written yet to copy from";

    const struct {
        const char* label;
        std::function<void()> change;
        bool copies;
    } steps[] = {
        {"nothing changed", [] {}, true},
        {"a span closed", [&] { l.switchTo(l.Current->End + std::chrono::seconds(5), kind::idle, ""); }, true},
        {"a task added: the head grows", [&] { ASSERT_TRUE(l.addTask("Yet another task", true).ok()); }, true},
        {"a task removed: the head shrinks", [&] { ASSERT_TRUE(l.removeTask(7)); }, true},
        {"the session finished", [&] { l.finish(); }, true},
        {"a new session", [&] { l.start(open.End + std::chrono::hours(1), l.Tasks[0], "notepad"); }, true},
        {"a shorter history starts afresh", [&] { l.History.truncate(3); }, false},
        {"then copies again", [&] { l.close(l.Current->End + std::chrono::seconds(1)); }, true},
        {"an emptied history is written whole", [&] { l.History.clear(); }, false},
    };
    for (const auto& s : steps) {
        s.change();
        const int before = files.partReads;
        saveAndCompare(l, s.label);
        EXPECT_EQ(files.partReads > before, s.copies) << s.label;
    }
}

// A copy that cannot be trusted is never written: the save encodes the whole text instead.
TEST_F(SaveCopy, ACopyThatFailsOrMisplacesBytesIsReplacedByAFreshEncoding) {
    const struct {
        const char* label;
        partRead read;
    } cases[] = {
        {"the read fails", [](const std::string&, std::uint64_t, std::uint64_t, byteSink&, std::span<char>) -> status {
             return error{"read: the device is not ready"};
         }},
        {"bytes one further on",
         [](const std::string& p, std::uint64_t from, std::uint64_t size, byteSink& out, std::span<char> block) {
             return systemFiles().readPart(p, from + 1, size - 1, out, block);
         }},
        {"bytes one earlier",
         [](const std::string& p, std::uint64_t from, std::uint64_t size, byteSink& out, std::span<char> block) {
             return systemFiles().readPart(p, from - 1, size, out, block);
         }},
        {"a byte inside changed, the ends as they were",
         [](const std::string& p, std::uint64_t from, std::uint64_t size, byteSink& out, std::span<char> block) {
             flippedAt flipped(out, size / 2);
             return systemFiles().readPart(p, from, size, flipped, block);
         }},
        {"fewer bytes than asked",
         [](const std::string& p, std::uint64_t from, std::uint64_t size, byteSink& out, std::span<char> block) {
             return systemFiles().readPart(p, from, size - 1, out, block);
         }},
    };
    for (const auto& c : cases) {
        ledger l = samples::varied();
        encoder = historyEncoder();
        known.reset();
        std::filesystem::remove(testing::fsPath(path));
        files.spoiled = nullptr;
        saveAndCompare(l, std::string(c.label) + ", first save");
        files.spoiled = c.read;
        l.switchTo(l.Current->End + std::chrono::seconds(5), kind::away, "");
        saveAndCompare(l, c.label);
        files.spoiled = nullptr;
        l.switchTo(l.Current->End + std::chrono::seconds(5), kind::active, "code");
        saveAndCompare(l, std::string(c.label) + ", the save after");
    }
}

// Another program edits a span inside the file in place, to the same length, and puts the file's
// modification time back: its identity is as this run last wrote it, and only the bytes tell.
TEST_F(SaveCopy, AnEditInsideTheSpansThatKeepsTheIdentityIsNotCarriedOn) {
    ledger l = samples::varied();
    saveAndCompare(l, "first save");
    std::string text = readFile(path);
    const std::size_t app = text.find(R"("App":")", text.find(R"("History":[)")) + 7;
    ASSERT_NE(text[app], '"') << "the first span has an application to edit";
    text[app] = text[app] == 'X' ? 'Y' : 'X';
    {
        std::fstream file(testing::fsPath(path), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(app));
        file.put(text[app]);
    }
    // Times are put back to a precision that not every platform's file library reaches, so the
    // identity the edit leaves is reported here.
    files.reportedIdentity = known;
    l.switchTo(l.Current->End + std::chrono::seconds(5), kind::idle, "");
    const int before = files.partReads;
    const auto saved = saveIfUnchanged(l, path, encoder, files, known);
    files.reportedIdentity.reset();
    ASSERT_TRUE(saved) << saved.err().text;
    ASSERT_EQ(saved.value(), saveOutcome::written);
    EXPECT_EQ(readFile(path), encodeHistory(l)) << "every span encoded afresh, the edited one too";
    EXPECT_GT(files.partReads, before) << "the copy was tried, and refused";
}

// The file is copied from only while it is the one this encoder wrote there.
TEST_F(SaveCopy, NoCopyFromAFileThisEncoderDidNotWrite) {
    ledger l = samples::varied();
    ASSERT_TRUE(save(l, path).ok());
    ASSERT_TRUE(load(path, files, &known));
    l.switchTo(l.Current->End + std::chrono::seconds(5), kind::idle, "");
    saveAndCompare(l, "after loading");
    EXPECT_EQ(files.partReads, 0);

    // Another encoder's file at the same place, although this run knows its identity.
    historyEncoder other;
    l.switchTo(l.Current->End + std::chrono::seconds(5), kind::active, "code");
    ASSERT_TRUE(saveIfUnchanged(l, path, other, files, known));
    l.switchTo(l.Current->End + std::chrono::seconds(5), kind::idle, "");
    saveAndCompare(l, "after another encoder's save");
    EXPECT_EQ(files.partReads, 0);
}


// A correction changes spans the file holds: the save after it copies only the spans before the
// first one changed (from the nearest noted offset) and encodes the rest, never a changed span's
// old bytes; an undo is a correction too.
TEST_F(SaveCopy, AfterACorrectionOnlyTheSpansBeforeItAreCopied) {
    ledger l;
    ASSERT_TRUE(l.addTask("Write report", false).ok());
    const instant first = instant::utc(1741075200);  // 2025-03-04T08:00:00Z
    constexpr int spanCount = 3000;
    for (int i = 0; i < spanCount; ++i) {
        entry e;
        e.Start = first + std::chrono::minutes(i);
        e.End = first + std::chrono::minutes(i + 1);
        e.App = i % 2 == 0 ? "code" : "mail";
        e.Kind = kind::active;
        l.History.push_back(e);
    }
    std::vector<std::uint64_t> copied;
    files.spoiled = [&](const std::string& p, std::uint64_t from, std::uint64_t size, byteSink& out,
                        std::span<char> block) {
        copied.push_back(size);
        return systemFiles().readPart(p, from, size, out, block);
    };
    saveAndCompare(l, "first save");
    const std::string whole = readFile(path);
    // Where span i's text begins (with its comma) in the file as it stands, after the list's bracket.
    const auto offsetOfSpan = [&](int i) {
        const std::string text = readFile(path);
        const std::size_t spans = text.find(R"("History":[)") + 11;
        std::size_t at = spans;
        for (int k = 0; k < i; ++k) {
            at = text.find("},{", at) + 1;
        }
        return static_cast<std::uint64_t>(at - spans);
    };

    const auto at = [&](int minute) { return first + std::chrono::minutes(minute); };
    const struct {
        const char* label;
        int from;
        int to;
        correctionTarget target;
        std::int64_t copiedUpTo;  // span whose offset the copy ends at; -1: no copy
    } steps[] = {
        {"in the middle: the spans before the checkpoint below it", 1500 , 1510, {correctAs::task, 1}, 1024},
        {"at a checkpoint", 2048, 2049, {correctAs::idle}, 2048},
        {"near the start: nothing is copied", 10, 20, {correctAs::remove}, -1},
        {"then everything again", spanCount, spanCount, {correctAs::away}, 0},
    };
    std::vector<correctionUndo> undos;
    for (const auto& s : steps) {
        const std::string label = s.label;
        const std::uint64_t expectedCopy = s.copiedUpTo < 0 ? 0 : offsetOfSpan(static_cast<int>(s.copiedUpTo));
        if (s.from < spanCount) {
            auto undo = correct(l, at(s.from), at(s.to), s.target, at(spanCount));
            ASSERT_TRUE(undo) << label;
            undos.push_back(undo.value());
        }
        copied.clear();
        saveAndCompare(l, label);
        if (s.copiedUpTo < 0) {
            EXPECT_TRUE(copied.empty()) << label;
        } else if (s.from < spanCount) {
            ASSERT_EQ(copied.size(), 1U) << label;
            EXPECT_EQ(copied[0], expectedCopy + 1) << label << " (with the byte after, which is checked)";
        } else {
            ASSERT_EQ(copied.size(), 1U) << label;
        }
    }
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        undoCorrection(l, *undo);
        saveAndCompare(l, "undone");
    }
    EXPECT_EQ(readFile(path), whole);
}

}  // namespace
}  // namespace lumbrel
