// Where the history lives, loading it and saving it, on real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "ledger/history/store.h"
#include "tests/ledger/forwarding_files.h"
#include "tests/ledger/history_samples.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using samples::march4;
using samples::span;
using testing::namesIn;
using testing::readFile;
using testing::tempFolder;
using testing::writeFile;

// Each row gives the two base folders and the whole path expected, so it covers both the choice of
// the base and its cleaning as text. In the row with `old\..\new` the elements are Users, old, ..,
// new and Local: the dot-dot takes away old and leaves Users, new and Local. At a drive's root or
// a share there is nothing left to take away, and further dot-dots vanish; a relative base has no
// root, so its leading dot-dot has to stay.
TEST(HistoryPath, JoinsAndCleansLikeAWindowsPath) {
    const struct {
        const char* label;
        const char* localAppData;
        const char* appData;
        const char* path;
    } cases[] = {
        {"the usual folder", R"(C:\Users\user\AppData\Local)", R"(C:\Users\user\AppData\Roaming)",
         R"(C:\Users\user\AppData\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"AppData when LOCALAPPDATA is empty", "", R"(C:\Users\user\AppData\Roaming)",
         R"(C:\Users\user\AppData\Roaming\Mirt\Orvane Lumbrel\history.json)"},
        {"a separator at the end is not doubled", R"(C:\Local\)", "", R"(C:\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"forward slashes become backslashes", "C:/Users/u/Local/", "", R"(C:\Users\u\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"doubled separators inside", R"(C:\Users\\u\\\Local)", "", R"(C:\Users\u\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"dot elements are dropped", R"(C:\.\Users\.\Local\.)", "", R"(C:\Users\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"dot-dot removes the element before it", R"(C:\Users\old\..\new\Local)", "",
         R"(C:\Users\new\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"dot-dot at the end", R"(C:\Users\u\Local\..)", "", R"(C:\Users\u\Mirt\Orvane Lumbrel\history.json)"},
        {"dot-dot cannot climb above the root", R"(C:\..\..\Local)", "", R"(C:\Local\Mirt\Orvane Lumbrel\history.json)"},
        {"the root of a drive", R"(D:\)", "", R"(D:\Mirt\Orvane Lumbrel\history.json)"},
        {"a network share", R"(\\server\share\profile)", "", R"(\\server\share\profile\Mirt\Orvane Lumbrel\history.json)"},
        {"dot-dot stops at the share", R"(\\server\share\..\..)", "", R"(\\server\share\Mirt\Orvane Lumbrel\history.json)"},
        {"a share given with slashes", "//server/share/", "", R"(\\server\share\Mirt\Orvane Lumbrel\history.json)"},
        {"a relative base keeps its leading dot-dot", R"(..\data\.\x\..)", "", R"(..\data\Mirt\Orvane Lumbrel\history.json)"},
        {"letter case and spaces are kept", R"(C:\Users\Zoë Ü\App Data)", "",
         R"(C:\Users\Zoë Ü\App Data\Mirt\Orvane Lumbrel\history.json)"},
    };
    for (const auto& c : cases) {
        const auto path = historyPath(c.localAppData, c.appData);
        // The assertion has to come before the dereference below, which is undefined for an empty
        // optional.
        ASSERT_TRUE(path) << c.label;
        EXPECT_EQ(*path, c.path) << c.label;
    }
    // Without any base there is no path at all, rather than a relative one that would depend on
    // the current folder.
    EXPECT_FALSE(historyPath("", ""));
}

// The second folder is a fallback only: it is used when the first is empty and ignored otherwise,
// even though both are given.
TEST(HistoryPath, TakesLocalAppDataThenAppData) {
    EXPECT_EQ(historyPath("", R"(C:\Roaming)"), R"(C:\Roaming\Mirt\Orvane Lumbrel\history.json)");
    EXPECT_EQ(historyPath(R"(C:\Local)", R"(C:\Roaming)"), R"(C:\Local\Mirt\Orvane Lumbrel\history.json)");
    EXPECT_EQ(historyPath("", ""), std::nullopt);
}

// The last separator may be of either kind, and what stands before it is returned as it was:
// `C:\a/b\history.json` gives `C:\a/b`, with the slash in the middle kept. A bare file name has no
// folder, which shows as an empty text.
TEST(HistoryPath, FolderOfIsEverythingBeforeTheLastSeparator) {
    EXPECT_EQ(folderOf(R"(C:\Local\Mirt\Orvane Lumbrel\history.json)"), R"(C:\Local\Mirt\Orvane Lumbrel)");
    EXPECT_EQ(folderOf("/tmp/x/history.json"), "/tmp/x");
    EXPECT_EQ(folderOf(R"(C:\a/b\history.json)"), R"(C:\a/b)");
    EXPECT_EQ(folderOf("history.json"), "");
}

// Each test starts with a temporary folder of its own in which neither the history's two folders
// nor the file exist; a test that writes the file directly must make the folders first, while a
// save makes them itself.
class Store : public ::testing::Test {
protected:
    // Must stay declared before the two paths, which are built from it: members are initialised in
    // the order of their declaration.
    tempFolder temp;
    const std::string folder = temp.path("Mirt/Orvane Lumbrel");
    const std::string path = temp.path("Mirt/Orvane Lumbrel/history.json");
};

TEST_F(Store, AMissingFileGivesAFreshLedgerAndCreatesNothing) {
    const auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    // Ledgers are compared through their encoded text, so every difference that would reach the
    // file counts.
    EXPECT_EQ(encodeHistory(loaded.value()), encodeHistory(ledger{}));
    EXPECT_EQ(loaded.value().Version, 1);
    // Loading alone must not make the folders; that is left to the first save.
    EXPECT_FALSE(std::filesystem::exists(testing::fsPath(folder)));
}

// Only a file that was never made counts as no history. A folder that cannot be reached (a
// roaming profile or network drive not there yet, an unplugged disk) may hold the whole history,
// and a fresh ledger saved there later would replace it.
TEST_F(Store, OnlyAFileNotMadeYetIsAFreshLedger) {
    // The last two folders of a path, Mirt and Orvane Lumbrel, belong to the history itself, and
    // either may be missing on a first run. The folder above them is the base: when that is
    // missing, loading has to fail. So `gone/base/Mirt/Orvane Lumbrel/history.json` names
    // `gone/base` in its error, not the missing `gone` further up.
    const struct {
        const char* label;
        const char* existing;  // the folder made before loading, under the test's root
        std::string path;
        const char* unreachable;  // the folder the error names; none for a fresh ledger
    } cases[] = {
        {"no file in the history folder", "base/Mirt/Orvane Lumbrel", "base/Mirt/Orvane Lumbrel/history.json", nullptr},
        {"first run: the base folder without the history's folders", "base", "base/Mirt/Orvane Lumbrel/history.json",
         nullptr},
        {"first run: only the history's own folder is missing", "base/Mirt", "base/Mirt/Orvane Lumbrel/history.json",
         nullptr},
        {"the base folder is not there", "", "base/Mirt/Orvane Lumbrel/history.json", "base"},
        {"nothing above the base folder either", "", "gone/base/Mirt/Orvane Lumbrel/history.json", "gone/base"},
    };
    for (const auto& c : cases) {
        const tempFolder root;
        std::filesystem::create_directories(root.root() / c.existing);
        const std::set<std::string> before = namesIn(root.path(""));
        // Filled beforehand, so that the check for a missing file proves that load cleared it; an
        // empty start would pass even if load never touched it.
        std::optional<fileIdentity> identity = fileIdentity{};
        const auto loaded = load(root.path(c.path), systemFiles(), &identity);
        if (!c.unreachable) {
            ASSERT_TRUE(loaded) << c.label << ": " << loaded.err().text;
            EXPECT_EQ(encodeHistory(loaded.value()), encodeHistory(ledger{})) << c.label;
            EXPECT_FALSE(identity) << c.label << ": there was no file";
        } else {
            ASSERT_FALSE(loaded) << c.label;
            // A direct read of the same path supplies the expected system text and code, so the
            // test doesn't depend on the platform's wording. A missing file is not a failed read
            // here: the result is a success that carries the reason in `missing`.
            const auto direct = systemFiles().readAll(root.path(c.path));
            ASSERT_TRUE(direct && direct.value().missing) << c.label;
            const error& missing = *direct.value().missing;
            EXPECT_EQ(loaded.err().text, "the folder " + root.path(c.unreachable) + " cannot be reached: " + missing.text)
                << c.label;
            // The code is passed on along with the text, so a caller can still tell errors apart
            // after the message has been reworded.
            EXPECT_EQ(loaded.err().code, missing.code) << c.label;
        }
        // Holds for the fresh ledgers and the errors alike: a failed load must not leave half of
        // the folder chain behind either.
        EXPECT_EQ(namesIn(root.path("")), before) << c.label << ": nothing is made while loading";
    }
}

TEST_F(Store, AnUnreadableFileGivesTheReadErrorUnchanged) {
    std::filesystem::create_directories(testing::fsPath(path));  // a folder where the file should be
    const auto loaded = load(path);
    ASSERT_FALSE(loaded);
    const auto direct = systemFiles().readAll(path);
    // Unlike a missing file, which comes back as a success with `missing` set, a folder in the
    // file's place makes the read itself fail. That keeps it from being taken for a first run.
    ASSERT_FALSE(direct);
    EXPECT_EQ(loaded.err().text, direct.err().text);
    EXPECT_NE(loaded.err().text.find(path), std::string::npos) << loaded.err().text;
}

TEST_F(Store, ADecodeErrorIsPrefixedAndKeptAsTheCause) {
    std::filesystem::create_directories(testing::fsPath(folder));
    writeFile(path, R"({"Version":"1"})");
    const auto loaded = load(path);
    ASSERT_FALSE(loaded);
    // The outer text is the cause's text with "reading history: " put before it; the cause checked
    // below keeps the bare text of the decoder.
    EXPECT_EQ(loaded.err().text, "reading history: Version: expected an integer");
    ASSERT_TRUE(loaded.err().cause);
    EXPECT_EQ(loaded.err().cause->text, "Version: expected an integer");
}

// Every damaged file is refused with the documented error and left exactly as it was.
TEST_F(Store, DamagedFilesAreRefusedAndLeftUntouched) {
    std::filesystem::create_directories(testing::fsPath(folder));
    // The encoded text ends with a brace and a newline. That is why the case without the last
    // brace cuts two characters: cutting one would take only the newline and leave complete JSON.
    const std::string good = encodeHistory(samples::varied());
    const std::string garbage = testing::noise(32 << 20, 7);
    const struct {
        const char* label;
        std::string bytes;
        // Errors in the JSON or its values start with "reading history: ". A file that decodes but
        // doesn't have version 1 gets a text without that prefix. A missing or null version is
        // refused as well, although a fresh ledger has version 1: the default must not stand in
        // for a version the file lacks.
        const char* error;  // the start of the error's text
    } cases[] = {
        {"empty", "", "reading history: parse error at line 1, column 1"},
        {"a byte-order mark", "\xEF\xBB\xBF" + good, "reading history: a byte-order mark"},
        {"cut off in the middle", good.substr(0, good.size() / 2), "reading history: parse error"},
        {"cut off before the last brace", good.substr(0, good.size() - 2), "reading history: parse error"},
        {"a second value", good + "{}", "reading history: parse error"},
        {"a wrong kind", R"({"Version":1,"History":[{"TaskID":"7"}]})", "reading history: History[0].TaskID: expected"},
        {"a fraction", R"({"Version":1.5})", "reading history: Version: expected an integer without"},
        {"an exponent", R"({"Version":1e0})", "reading history: Version: expected an integer without"},
        {"out of range", R"({"Version":1,"NextTaskID":99999999999999999999})", "reading history: NextTaskID: the number"},
        {"nested 100,000 deep", R"({"Version":1,"x":)" + std::string(100'000, '['), "reading history: the JSON text is nested"},
        {"32 MB of noise", garbage, "reading history: parse error"},
        {"version 2", R"({"Version":2})", "unrecognized history file version"},
        {"version 0", R"({"Version":0,"Tasks":[]})", "unrecognized history file version"},
        {"no version", R"({"NextTaskID":1})", "unrecognized history file version"},
        {"a null version", R"({"Version":null})", "unrecognized history file version"},
    };
    for (const auto& c : cases) {
        writeFile(path, c.bytes);
        const auto loaded = load(path);
        ASSERT_FALSE(loaded) << c.label;
        // Only the beginning is compared, so the rest of a message may name positions or details
        // that differ from case to case.
        EXPECT_TRUE(loaded.err().text.starts_with(c.error)) << c.label << ": " << loaded.err().text;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, up to
        // 32 MB each here.
        EXPECT_TRUE(readFile(path) == c.bytes) << c.label << ": the file changed";
        // Refusing a file must not leave a backup, a renamed copy or a temporary file beside it.
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"}) << c.label;
    }
}

// A gigabyte of noise: too slow for every run. Run with --gtest_also_run_disabled_tests.
TEST_F(Store, DISABLED_AGigabyteOfNoiseIsRefusedAndLeftUntouched) {
    std::filesystem::create_directories(testing::fsPath(folder));
    std::string garbage = testing::noise(std::size_t{1} << 30, 11);
    garbage[0] = '{';  // past the first byte, so the reader has to look at the noise
    writeFile(path, garbage);
    const auto loaded = load(path);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.err().text.starts_with("reading history: ")) << loaded.err().text;
    // The noise and the text read back are both in memory at this point, so the test needs more
    // than 2 GiB.
    EXPECT_TRUE(readFile(path) == garbage);
}

// The file's open span   [Active 09:00 ---- End 09:20:13]   ends at its own End on loading.
TEST_F(Store, AnOpenSpanIsClosedAtItsOwnEnd) {
    ledger saved;
    ASSERT_TRUE(saved.addTask("R&D", false).ok());
    // The times are given in UTC with an offset of 3,600 seconds: 8 * 3600 past midnight UTC is
    // 09:00 on that clock. The fraction of a second and the offset have to survive the file too,
    // since the whole entry is compared at the end.
    saved.start(instant::fixed(march4 + 8 * 3600, 123'456'700, 3600), saved.Tasks[0], "notepad");
    // Moves the end of the open span to 09:20:13 by hand. The loaded span must end here and not at
    // the time of loading, which would count the hours the program wasn't running as work.
    saved.Current->End = instant::fixed(march4 + 8 * 3600 + 20 * 60 + 13, 0, 3600);
    ASSERT_TRUE(save(saved, path).ok());

    const auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    const ledger& l = loaded.value();
    // With the open span moved into the history the session is over as well, so its start is
    // cleared together with Current.
    EXPECT_FALSE(l.Current);
    EXPECT_TRUE(l.SessionStart.isZero());
    ASSERT_EQ(l.History.size(), 1u);
    // Saving takes the ledger as it is and leaves its span open, so Current can still serve as the
    // expected entry.
    samples::expectSameEntry(l.History[0], *saved.Current, "the closed span");
}

// An open span that never got past its start   [09:00 = End 09:00]   is dropped.
TEST_F(Store, AnOpenSpanWithoutDurationIsDropped) {
    ledger saved;
    saved.History.push_back(span(instant::utc(march4), instant::utc(march4 + 60), 0, "", "a", kind::active));
    // Starts exactly where the span before it ends and is saved before its End moves on. Kept, it
    // would make a second entry of zero length; dropped, it leaves the history at one.
    saved.start(instant::utc(march4 + 60), task{}, "b");
    ASSERT_TRUE(save(saved, path).ok());

    const auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    EXPECT_FALSE(loaded.value().Current);
    EXPECT_EQ(loaded.value().History.size(), 1u);
    EXPECT_TRUE(loaded.value().SessionStart.isZero());
}

// The session start is cleared only as part of closing an open span. This file has none, so the
// value stays, and the members the file leaves out are no error.
TEST_F(Store, ASessionStartWithoutOpenSpanStaysAsRead) {
    std::filesystem::create_directories(testing::fsPath(folder));
    writeFile(path, R"({"Version":1,"SessionStart":"2025-03-04T09:00:00Z"})");
    const auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    // 09:00Z is nine hours past march4, which is therefore midnight UTC.
    EXPECT_EQ(loaded.value().SessionStart, instant::utc(march4 + 9 * 3600));
}

// NextTaskID holds the last ID given out, and addTask counts it up before using it.
TEST_F(Store, NextTaskIDIsRaisedToTheLargestTaskIDButNeverLowered) {
    std::filesystem::create_directories(testing::fsPath(folder));
    writeFile(path, R"({"Version":1,"Tasks":[{"ID":1,"Name":"A"},{"ID":5,"Name":"B"}],"NextTaskID":2})");
    auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    // The file says 2 but a task has ID 5, so the larger one wins and the next task gets 6. Had 2
    // been kept, new tasks would get 3, 4 and then 5, which B already has.
    EXPECT_EQ(loaded.value().NextTaskID, 5);
    ASSERT_TRUE(loaded.value().addTask("C", false).ok());
    EXPECT_EQ(loaded.value().Tasks.back().ID, 6);

    writeFile(path, R"({"Version":1,"Tasks":[{"ID":1,"Name":"A"}],"NextTaskID":9})");
    loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    // Nine is above every ID in the file and still stays: lowered to 1, it would let the IDs 2 to
    // 9 be given out a second time.
    EXPECT_EQ(loaded.value().NextTaskID, 9);
}

// The settling of damaged task IDs happens as the file is loaded (the cases: task_ids_test.cpp).
TEST_F(Store, LoadSettlesTheTaskIdsOfADamagedFile) {
    std::filesystem::create_directories(testing::fsPath(folder));
    // Three kinds of damage at once: a null in the task list, a span whose task 12 isn't in the
    // list, and a negative NextTaskID.
    writeFile(path, R"({"Version":1,"Tasks":[null],"History":[{"Start":"2025-03-04T09:00:00Z",)"
                    R"("End":"2025-03-04T09:01:00Z","TaskID":12,"Kind":"Active"}],"NextTaskID":-3})");
    auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    EXPECT_TRUE(loaded.value().Tasks.empty());
    // IDs used by spans count as well as those of tasks. Without that, a task added later could be
    // given 12 and take over time recorded for another one.
    EXPECT_EQ(loaded.value().NextTaskID, 12);
    ASSERT_TRUE(loaded.value().addTask("New", false).ok());
    EXPECT_EQ(loaded.value().Tasks.back().ID, 13);
}

TEST_F(Store, TheFirstSaveCreatesTheFoldersAndLeavesOneFile) {
    const ledger l = samples::varied();
    ASSERT_TRUE(save(l, path).ok());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"});
    EXPECT_EQ(readFile(path), encodeHistory(l));

    const auto loaded = load(path);
    ASSERT_TRUE(loaded) << loaded.err().text;
    // Loading closes the open span at its own end, as finish does in memory, so the loaded ledger
    // matches a finished copy and not the one that was saved.
    ledger expected = l;
    expected.finish();
    samples::expectSameLedger(loaded.value(), expected);
}

// The folders are made as part of each save, not once per run, so a folder that disappears between
// two saves costs nothing but the old file.
TEST_F(Store, ASaveIntoADeletedFolderMakesItAgain) {
    ASSERT_TRUE(save(ledger{}, path).ok());
    std::filesystem::remove_all(temp.root() / "Mirt");
    const ledger l = samples::varied();
    ASSERT_TRUE(save(l, path).ok());
    EXPECT_EQ(readFile(path), encodeHistory(l));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"});
}

// The encoder lives on from one save to the next and keeps state, while encodeHistory starts from
// nothing. Comparing the second file with a fresh encoding shows that nothing stale from the first
// save gets in.
TEST_F(Store, SavesThroughOneEncoderWriteTheWholeLedgerEachTime) {
    historyEncoder encoder;
    ledger l = samples::varied();
    ASSERT_TRUE(save(l, path, encoder).ok());
    // Closes the current span and opens an idle one, so the second text differs from the first
    // both in the history and in the open span.
    l.switchTo(l.Current->End + std::chrono::seconds(1), kind::idle, "");
    ASSERT_TRUE(save(l, path, encoder).ok());
    EXPECT_EQ(readFile(path), encodeHistory(l));
}

TEST_F(Store, AFailedReplacementLeavesNoTemporaryFile) {
    // A folder with something in it stands where the history file would be replaced.
    std::filesystem::create_directories(testing::fsPath(path + "/inside"));
    const status failed = save(samples::varied(), path);
    ASSERT_FALSE(failed.ok());
    // The one name left is the folder that blocked the replacement; a temporary file would be a
    // second.
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"});
}

// The real file operations with failures and name clashes injected at chosen steps. Every call
// is logged, so the order of the steps can be checked too.
class scriptedFiles final : public fileOps {
public:
    // Names are checked by step(), which fails every call of a listed step, not just the first.
    std::set<std::string> failing;  // steps that fail: makeFolders, createNew, write, flush, close, replaceFile
    int clashes = 0;                // createNew calls that find their name already taken
    int lockedReplacements = 0;     // replaceFile calls that find the file held a moment by another program
    int lockedReads = 0;            // readAll calls that find the history held a moment by another program
    std::vector<std::chrono::milliseconds> pauses;  // waits before retries, not slept
    std::vector<std::string> calls;

    // The code by which isBriefLock below knows a lock. Injected locks carry it and are tried
    // again; the failures made by step() don't, so they end a save at once.
    static constexpr int briefLockCode = 32;

    // Blockwise reading isn't overridden in this class, and the loads that go through it arrive
    // here, so the log counts the tries of a load. With lockedReads at 3, the first three calls
    // fail and the fourth reads the file.
    result<readOutcome> readAll(const std::string& path) override {
        calls.push_back("readAll");
        if (lockedReads > 0) {
            --lockedReads;
            return error{"held by a backup tool", briefLockCode};
        }
        return real().readAll(path);
    }

    status makeFolders(const std::string& folder) override {
        if (auto failed = step("makeFolders"); !failed.ok()) {
            return failed;
        }
        return real().makeFolders(folder);
    }

    // Makes the temporary file a save writes before it replaces the history. `exists` tells the
    // caller whether a failure was only a taken name, worth another draw, or a real error.
    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        if (auto failed = step("createNew"); !failed.ok()) {
            // Must be cleared for an injected failure, or the save could take it for a name clash
            // and go on drawing names.
            exists = false;
            return failed.error();
        }
        if (clashes > 0) {
            --clashes;
            // Puts a real file at the name just before the real call, so the clash and its error
            // come from the system and not from this class. The name is noted for the tests, which
            // check afterwards that the file is intact.
            writeFile(path, "someone else's file");
            clashed.push_back(path);
        }
        auto created = real().createNew(path, exists);
        if (!created) {
            return created.err();
        }
        // Wrapped, so that writing, flushing and closing pass through step() as well and appear in
        // the same log, in order with the steps on folders and names.
        return std::unique_ptr<openFile>(std::make_unique<scriptedFile>(*this, std::move(created.value())));
    }

    void remove(const std::string& path) override {
        calls.push_back("remove");
        real().remove(path);
    }

    // Each try is logged before a lock is considered, so the number of "replaceFile" entries is
    // the number of tries, failed ones included.
    status replaceFile(const std::string& from, const std::string& to) override {
        if (auto failed = step("replaceFile"); !failed.ok()) {
            return failed;
        }
        if (lockedReplacements > 0) {
            --lockedReplacements;
            return error{"held by another program", briefLockCode};
        }
        return real().replaceFile(from, to);
    }

    result<std::optional<fileIdentity>> identify(const std::string& path) override { return real().identify(path); }
    bool isFolder(const std::string& path) override { return real().isFolder(path); }
    bool isBriefLock(const error& e) override { return e.code == briefLockCode; }
    // Only records the wait, so a lock that lasts for a second of waiting is tested without
    // spending that second.
    void pause(std::chrono::milliseconds wait) override {
        calls.push_back("pause");
        pauses.push_back(wait);
    }

    // The names at which a clash was staged, in the order they were drawn.
    std::vector<std::string> clashed;

private:
    static fileOps& real() { return systemFiles(); }

    // Logs the step before deciding whether it fails, so a failing step is the last of its kind in
    // the log and not absent from it.
    status step(const std::string& name) {
        calls.push_back(name);
        if (failing.contains(name)) {
            return error{name + " failed"};
        }
        return {};
    }

    // An open file whose steps can fail. It refers to the scriptedFiles that made it for the log
    // and the list of failures, so it must not outlive that object.
    class scriptedFile final : public openFile {
    public:
        scriptedFile(scriptedFiles& owner, std::unique_ptr<openFile> file) : owner_(owner), file_(std::move(file)) {}

        status write(std::string_view bytes) override {
            if (auto failed = owner_.step("write"); !failed.ok()) {
                // A disk that fills up takes part of the text first.
                (void)file_->write(bytes.substr(0, bytes.size() / 2));
                return failed;
            }
            return file_->write(bytes);
        }
        status flush() override {
            if (auto failed = owner_.step("flush"); !failed.ok()) {
                return failed;
            }
            return file_->flush();
        }
        status close() override {
            const status closed = file_->close();  // the real file is closed whatever is injected
            if (auto failed = owner_.step("close"); !failed.ok()) {
                return failed;
            }
            return closed;
        }

    private:
        scriptedFiles& owner_;
        std::unique_ptr<openFile> file_;
    };
};

// The order of calls is checked as strictly as the result. After a failed write there is no flush,
// but the file is closed before it is removed, because Windows normally refuses to remove an open
// file. When no temporary file was made, nothing is removed. If closing fails after an earlier
// failure, the earlier error is the one reported, since it names the real trouble.
TEST_F(Store, AFailureAtAnyStepKeepsThePreviousHistoryAndRemovesTheTemporaryFile) {
    const ledger previous = samples::varied();
    ledger next = previous;
    next.finish();
    ASSERT_TRUE(next.addTask("Another", true).ok());

    using calls = std::vector<std::string>;
    const struct {
        const char* label;
        std::set<std::string> failing;
        const char* error;
        calls expected;
    } cases[] = {
        {"folders", {"makeFolders"}, "makeFolders failed", {"makeFolders"}},
        {"temporary file", {"createNew"}, "createNew failed", {"makeFolders", "createNew"}},
        {"write: no flush, but closed", {"write"}, "write failed", {"makeFolders", "createNew", "write", "close", "remove"}},
        {"flush", {"flush"}, "flush failed", {"makeFolders", "createNew", "write", "flush", "close", "remove"}},
        {"close", {"close"}, "close failed", {"makeFolders", "createNew", "write", "flush", "close", "remove"}},
        {"write and close: the write's error", {"write", "close"}, "write failed",
         {"makeFolders", "createNew", "write", "close", "remove"}},
        {"flush and close: the flush's error", {"flush", "close"}, "flush failed",
         {"makeFolders", "createNew", "write", "flush", "close", "remove"}},
        {"replacement", {"replaceFile"}, "replaceFile failed",
         {"makeFolders", "createNew", "write", "flush", "close", "replaceFile", "remove"}},
    };
    for (const auto& c : cases) {
        // Goes through the real file operations, so each case starts from a complete file and
        // nothing of this save is in the log of the next one.
        ASSERT_TRUE(save(previous, path).ok());
        scriptedFiles files;
        files.failing = c.failing;
        const status failed = save(next, path, files);
        ASSERT_FALSE(failed.ok()) << c.label;
        EXPECT_EQ(failed.error().text, c.error) << c.label;
        EXPECT_EQ(files.calls, c.expected) << c.label;
        EXPECT_EQ(readFile(path), encodeHistory(previous)) << c.label;
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"}) << c.label;
    }
}

TEST_F(Store, ASuccessfulSaveTakesEveryStepInOrder) {
    scriptedFiles files;
    ASSERT_TRUE(save(samples::varied(), path, files).ok());
    // The temporary name is removed after a success as well as after a failure, so "remove" ends
    // the list here too. The flush must come before the replacement: otherwise a power cut could
    // leave the new name on a file whose bytes never reached the disk. The sample goes out in a
    // single write, which the exact list relies on.
    EXPECT_EQ(files.calls, (std::vector<std::string>{"makeFolders", "createNew", "write", "flush", "close",
                                                     "replaceFile", "remove"}));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"});
}

// Three clashes make the save draw a fourth name, which is free.
TEST_F(Store, ATakenTemporaryNameIsNeverOpenedAndAnotherIsDrawn) {
    ASSERT_TRUE(save(ledger{}, path).ok());
    scriptedFiles files;
    files.clashes = 3;
    const ledger l = samples::varied();
    ASSERT_TRUE(save(l, path, files).ok());
    EXPECT_EQ(readFile(path), encodeHistory(l));
    ASSERT_EQ(files.clashed.size(), 3u);
    for (const std::string& other : files.clashed) {
        // Unchanged contents show that a taken name is neither opened for writing nor cleaned up
        // afterwards: a save removes only the file it made itself.
        EXPECT_EQ(readFile(other), "someone else's file");
    }
    EXPECT_EQ(namesIn(folder).size(), 4u);  // the history and the three files that were there first
}

TEST_F(Store, EndlessNameClashesGiveUpWithTheSystemsError) {
    ASSERT_TRUE(save(ledger{}, path).ok());
    scriptedFiles files;
    // More clashes than a save makes attempts, so every name it draws is taken and only its own
    // limit can stop it.
    files.clashes = 1'000'000;
    const status failed = save(samples::varied(), path, files);
    ASSERT_FALSE(failed.ok());
    const auto attempts = files.clashed.size();
    // The limit itself is left open: at least one other name must be tried, and the save must give
    // up within a thousand.
    EXPECT_GE(attempts, 2u);
    EXPECT_LE(attempts, 1000u);
    EXPECT_EQ(readFile(path), encodeHistory(ledger{}));
    for (const std::string& other : files.clashed) {
        EXPECT_EQ(readFile(other), "someone else's file");
    }
}

// Another program holds the file just written for a few milliseconds (a scanner, an indexer, a
// sync client): the replacement is tried again with growing waits for about a second, so such a
// lock never fails a save; a lock that lasts fails it as before, with the lock's own error.
TEST_F(Store, BriefLocksAreWaitedOutForAboutASecond) {
    using std::chrono::milliseconds;
    // Seven locks are the longest case that still succeeds: the eighth try gets through, after
    // seven waits. The tests for lasting locks then check that all the waits together stay near
    // one second.
    const ledger previous = samples::varied();
    ledger next = previous;
    next.finish();
    const struct {
        const char* label;
        int locks;
        bool saves;
    } cases[] = {
        {"no lock", 0, true},
        {"locked for three tries", 3, true},
        {"locked for all but the last try", 7, true},
        {"locked for good", 1000, false},
    };
    // Both ways of saving have to wait out a lock, so each case runs once through the plain save
    // and once through the one that checks the file first.
    const std::function<status(scriptedFiles&)> savers[] = {
        [&](scriptedFiles& files) { return save(next, path, files); },
        [&](scriptedFiles& files) {
            historyEncoder encoder;
            // The identity of the file just saved, so that the check before the replacement passes
            // and the lock is the only obstacle.
            std::optional<fileIdentity> known = systemFiles().identify(path).value();
            const auto saved = saveIfUnchanged(next, path, encoder, files, known);
            // A file left alone isn't an error and would turn into an ok status below, so it is
            // ruled out here.
            EXPECT_TRUE(!saved || saved.value() == saveOutcome::written);
            return saved ? status() : saved.err();
        },
    };
    for (const auto& saver : savers) {
        for (const auto& c : cases) {
            ASSERT_TRUE(save(previous, path).ok());
            scriptedFiles files;
            files.lockedReplacements = c.locks;
            const status failed = saver(files);
            EXPECT_EQ(failed.ok(), c.saves) << c.label;
            milliseconds waited{0};
            for (const milliseconds wait : files.pauses) {
                // Caps each single wait, so that a lock gone after a few milliseconds doesn't hold
                // up a save for most of a second.
                EXPECT_LE(wait, milliseconds(400)) << c.label << ": each wait is short";
                waited += wait;
            }
            const auto tries = std::count(files.calls.begin(), files.calls.end(), "replaceFile");
            // There is no wait before the first try and none after the last: eight tries make
            // seven waits, and a save without a lock makes none.
            EXPECT_EQ(files.pauses.size(), static_cast<std::size_t>(tries - 1)) << c.label << ": a wait between tries";
            if (c.saves) {
                EXPECT_EQ(tries, c.locks + 1) << c.label;
                EXPECT_EQ(readFile(path), encodeHistory(next)) << c.label;
            } else {
                // The caller sees the lock's own error and not a message about having given up.
                EXPECT_EQ(failed.error().text, "held by another program") << c.label;
                EXPECT_GE(waited, milliseconds(900)) << c.label << ": about a second";
                EXPECT_LE(waited, milliseconds(1100)) << c.label << ": about a second";
                EXPECT_EQ(readFile(path), encodeHistory(previous)) << c.label;
            }
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"}) << c.label;
        }
    }
}

// A save replaces the history file only while it is what this run loaded or last wrote. A file
// that another writer changed, a restored backup or a sync client's copy is left byte for byte.
TEST_F(Store, ASaveReplacesOnlyTheFileThisRunLoadedOrWrote) {
    // A valid history of another writer, so that leaving it alone can't be put down to damage.
    const std::string theirs = R"({"Version":1,"Tasks":[{"ID":1,"Name":"Theirs"}],"NextTaskID":1})" "\n";
    const struct {
        const char* label;
        bool loadedAFile;  // else the run started fresh, without a file
        // Runs between loading and saving, in the place of the other program.
        std::function<void()> meanwhile;
        saveOutcome outcome;
    } cases[] = {
        {"unchanged since loading", true, [] {}, saveOutcome::written},
        {"rewritten in place", true, [&] { writeFile(path, theirs); }, saveOutcome::leftAlone},
        {"replaced by a copy of the same size", true,
         [&] {
             // Same bytes and same size, but a new file under the old name, so only the identity
             // differs. No digest of the known bytes is passed in this test, so the identity alone
             // decides and the copy is left alone. With a digest the same situation ends in a
             // replacement, as the last test of this file shows.
             const std::string same = readFile(path);
             writeFile(path + ".copy", same);
             std::filesystem::rename(testing::fsPath(path + ".copy"), testing::fsPath(path));
         },
         saveOutcome::leftAlone},
        {"deleted: made anew", true, [&] { std::filesystem::remove(testing::fsPath(path)); }, saveOutcome::written},
        {"no file at start, none now", false, [] {}, saveOutcome::written},
        {"no file at start, one appeared", false, [&] { writeFile(path, theirs); }, saveOutcome::leftAlone},
    };
    const ledger previous = samples::varied();
    ledger next = previous;
    next.finish();
    ASSERT_TRUE(next.addTask("Mine", false).ok());
    for (const auto& c : cases) {
        // Clears what the case before left: the folders are there, and the file exists only if
        // this case saves one.
        std::filesystem::create_directories(testing::fsPath(folder));
        std::filesystem::remove(testing::fsPath(path));
        if (c.loadedAFile) {
            ASSERT_TRUE(save(previous, path).ok()) << c.label;
        }
        std::optional<fileIdentity> known;
        // For the cases without a file this load succeeds as well, with a fresh ledger and an
        // empty identity. That empty value is what later tells the save that any file found there
        // is somebody else's.
        ASSERT_TRUE(load(path, systemFiles(), &known)) << c.label;
        EXPECT_EQ(known.has_value(), c.loadedAFile) << c.label;
        c.meanwhile();
        // Taken after the change, since this is the text that has to survive. An absent file
        // counts as empty here, but the comparison below is reached only in cases where a file
        // exists.
        const std::string before = std::filesystem::exists(testing::fsPath(path)) ? readFile(path) : "";

        historyEncoder encoder;
        // `known` goes in as the identity this run expects and, after a successful write, comes
        // back as that of the new file.
        const auto saved = saveIfUnchanged(next, path, encoder, systemFiles(), known);
        ASSERT_TRUE(saved) << c.label << ": " << saved.err().text;
        EXPECT_EQ(saved.value(), c.outcome) << c.label;
        // A refused save must also clean up whatever it had prepared beside the history.
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"}) << c.label << ": no temporary file left";
        if (c.outcome == saveOutcome::leftAlone) {
            EXPECT_TRUE(readFile(path) == before) << c.label << ": the other file is kept byte for byte";
            continue;
        }
        EXPECT_EQ(readFile(path), encodeHistory(next)) << c.label;
        // The file just written is this run's own: the next save replaces it again.
        ASSERT_TRUE(next.addTask("Later " + std::string(c.label), false).ok());
        // Succeeds only because the first save updated `known`. With the identity from loading,
        // the file this run just wrote would look like another program's and be left alone.
        const auto again = saveIfUnchanged(next, path, encoder, systemFiles(), known);
        ASSERT_TRUE(again && again.value() == saveOutcome::written) << c.label;
        EXPECT_EQ(readFile(path), encodeHistory(next)) << c.label;
    }
}

// The real file operations, watched while loading reads: how often a file is read whole and the
// largest block asked of an open file; `afterFirstRead` runs once after the first block (another
// program writing the file meanwhile), `failingRead` makes that read of an open file fail, and
// `touchedAtTheEnd` makes the open file tell a later write time once it has been read.
class watchedReads final : public testing::forwardingFiles {
public:
    int wholeReads = 0;
    std::size_t largestRead = 0;
    // Does nothing by default, so the reading code can call it without checking for an empty
    // function, which would throw.
    std::function<void()> afterFirstRead = [] {};
    // Counted from 0 within each opened file; at -1 no read fails.
    int failingRead = -1;
    bool touchedAtTheEnd = false;

    result<readOutcome> readAll(const std::string& path) override {
        ++wholeReads;
        return real().readAll(path);
    }

    // Only a file that was really opened is wrapped. An error, or a result without a file, passes
    // through unchanged.
    result<openedToRead> openToRead(const std::string& path) override {
        auto opened = real().openToRead(path);
        if (opened && opened.value().file) {
            opened.value().file = std::make_unique<watchedFile>(*this, std::move(opened.value().file));
        }
        return opened;
    }

private:
    class watchedFile final : public readingFile {
    public:
        watchedFile(watchedReads& owner, std::unique_ptr<readingFile> file) : owner_(owner), file_(std::move(file)) {}

        // Records the room offered, not the bytes received, since the size of the buffer is what
        // the test limits. The counter goes up before the real read, so a failingRead of 1 means
        // the second block.
        result<std::size_t> read(std::span<char> room) override {
            owner_.largestRead = std::max(owner_.largestRead, room.size());
            if (reads_++ == owner_.failingRead) {
                return error{"read failed"};
            }
            auto got = file_->read(room);
            // The first block is already in the caller's hands when the hook runs, so a file
            // written over here gives old bytes first and new ones after.
            if (reads_ == 1) {
                owner_.afterFirstRead();
            }
            return got;
        }

        // Speaks only for the open file. Asking for the identity by path still gives the real one,
        // so the two disagree when touchedAtTheEnd is set.
        result<fileIdentity> identify() override {
            auto identity = file_->identify();
            if (identity && owner_.touchedAtTheEnd) {
                ++identity.value().lastWrite;
            }
            return identity;
        }

    private:
        watchedReads& owner_;
        std::unique_ptr<readingFile> file_;
        int reads_ = 0;
    };
};

// A history of a few blocks: many spans, with the varied sample's names and zones among them.
ledger severalBlocks() {
    ledger l = samples::varied();
    // Puts the open span into the history, so that its end is the last one and the new spans can
    // follow it without a gap.
    l.finish();
    instant at = l.History.back().End;
    // Each span starts where the one before ended: 17,000 spans of seven seconds cover 119,000
    // seconds, about 33 hours. Task IDs run 1, 2, 3 in turn, and every other name holds characters
    // that need escaping in the file.
    for (int i = 0; i < 17'000; ++i) {
        const instant end = at + std::chrono::seconds(7);
        l.History.push_back(span(at, end, 1 + i % 3, i % 2 ? "R&D <core>" : "Schreibtisch", "app.exe", kind::active));
        at = end;
    }
    return l;
}

// The tracker's load and the one for readers of an existing history (the companion) alike.
TEST_F(Store, ASoundFileIsReadInBlocksNeverWhole) {
    std::filesystem::create_directories(testing::fsPath(folder));
    ASSERT_TRUE(save(severalBlocks(), path).ok());
    const std::string text = readFile(path);
    // Guards the test itself: a text that fits into one block would pass without showing that
    // reading goes on from block to block.
    ASSERT_GT(text.size(), 2 * partBlockSize);
    // Decoding the whole text at once gives the reference that both blockwise loads have to match.
    const auto fromText = loadText(text);
    ASSERT_TRUE(fromText);
    const struct {
        const char* label;
        std::function<result<ledger>(fileOps&, std::optional<fileIdentity>&)> read;
        // loadExisting has no way to hand out an identity, so the check of it below is skipped for
        // that row.
        bool tellsIdentity;
    } loaders[] = {
        {"load", [&](fileOps& files, std::optional<fileIdentity>& identity) { return load(path, files, &identity); },
         true},
        {"loadExisting", [&](fileOps& files, std::optional<fileIdentity>&) { return loadExisting(path, files); },
         false},
    };
    for (const auto& loader : loaders) {
        watchedReads files;
        std::optional<fileIdentity> identity;
        const auto loaded = loader.read(files, identity);
        ASSERT_TRUE(loaded) << loader.label << ": " << loaded.err().text;
        EXPECT_EQ(files.wholeReads, 0) << loader.label;
        // Equality proves both halves: no read asks for more than a block, and the blocks are used
        // at their full size.
        EXPECT_EQ(files.largestRead, partBlockSize) << loader.label;
        EXPECT_EQ(encodeHistory(loaded.value()), encodeHistory(fromText.value())) << loader.label;
        if (loader.tellsIdentity) {
            EXPECT_EQ(identity, systemFiles().identify(path).value()) << loader.label;
        }
    }
}

// Whatever goes wrong while the file is read in blocks, the file is read whole once more, as it
// is then, and the ledger and identity are that file's: never a mix of two versions of it.
TEST_F(Store, AFileThatChangesOrFailsWhileReadInBlocksIsReadWholeAgain) {
    const std::string longer = encodeHistory(severalBlocks());
    // A valid history much shorter than one block: after the first block of the old text the open
    // file has nothing more to give.
    const std::string shorter = R"({"Version":1,"Tasks":[{"ID":1,"Name":"Theirs"}],"NextTaskID":1})" "\n";
    const struct {
        const char* label;
        // The longer text differs from the original by one newline at the end, so even a mixture
        // would decode without an error, and only a check of the file can tell that it changed.
        std::string meanwhile;  // written over the file in place after its first block; none if empty
        int failingRead;
        bool touchedAtTheEnd;
    } cases[] = {
        {"written over with a longer text", longer + "\n", -1, false},
        {"written over with a shorter text", shorter, -1, false},
        {"written at the end with the same bytes", "", -1, true},
        {"a read that fails after the first block", "", 1, false},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(testing::fsPath(folder));
        // Writes the text as a whole file again for each case, since the one before may have
        // written over it.
        ASSERT_TRUE(replaceWholeFile(path, longer).ok());
        watchedReads files;
        files.failingRead = c.failingRead;
        files.touchedAtTheEnd = c.touchedAtTheEnd;
        if (!c.meanwhile.empty()) {
            // The open file and this write refer to the same file, as it is written in place and
            // not renamed, so the reader really meets the new bytes.
            files.afterFirstRead = [&] { writeFile(path, c.meanwhile); };
        }
        std::optional<fileIdentity> identity;
        const auto loaded = load(path, files, &identity);
        ASSERT_TRUE(loaded) << c.label << ": " << loaded.err().text;
        // One whole read, neither none nor several: the blockwise attempt is given up once and the
        // fallback settles the matter.
        EXPECT_EQ(files.wholeReads, 1) << c.label;
        // Read after the load, so it is the file as the other program left it. A ledger built from
        // the original text would not match the shorter one.
        const auto asItIs = loadText(readFile(path));
        ASSERT_TRUE(asItIs) << c.label;
        EXPECT_EQ(encodeHistory(loaded.value()), encodeHistory(asItIs.value())) << c.label;
        // The identity has to belong to the version that was loaded. An older one would make the
        // next save take the file for a stranger's.
        EXPECT_EQ(identity, systemFiles().identify(path).value()) << c.label;
    }
}

// A start-up meets the history held a moment by another program (a backup tool or scanner at
// logon): the load waits it out as a save does, about a second, before it reports the lock.
TEST_F(Store, ALoadWaitsOutABriefLockForAboutASecond) {
    using std::chrono::milliseconds;
    const ledger saved = samples::varied();
    ASSERT_TRUE(save(saved, path).ok());
    const std::string bytes = readFile(path);
    const struct {
        const char* label;
        int locks;
        bool loads;
    } cases[] = {
        {"no lock", 0, true},
        {"locked for three tries", 3, true},
        {"locked for all but the last try", 7, true},
        {"locked for good", 1000, false},
    };
    for (const auto& c : cases) {
        // Runs each case through both loads: the one that accepts a missing file and the one that
        // needs an existing file.
        for (const bool mustExist : {false, true}) {
            scriptedFiles files;
            files.lockedReads = c.locks;
            const result<ledger> loaded = mustExist ? loadExisting(path, files) : load(path, files);
            EXPECT_EQ(loaded.ok(), c.loads) << c.label;
            const auto tries = std::count(files.calls.begin(), files.calls.end(), "readAll");
            milliseconds waited{0};
            for (const milliseconds wait : files.pauses) {
                waited += wait;
            }
            if (c.loads) {
                EXPECT_EQ(tries, c.locks + 1) << c.label;
                // The expected ledger comes from the saved bytes and not from `saved`, whose span
                // is still open: loading closes it, and the two encodings would differ.
                EXPECT_EQ(encodeHistory(loaded.value()), encodeHistory(loadText(bytes).value())) << c.label;
            } else {
                EXPECT_EQ(loaded.err().text, "held by a backup tool") << c.label;
                EXPECT_GE(waited, milliseconds(900)) << c.label << ": about a second";
                EXPECT_LE(waited, milliseconds(1100)) << c.label << ": about a second";
            }
            // As with saving, waits lie only between tries, so a load without a lock isn't delayed
            // at all.
            EXPECT_EQ(files.pauses.size(), static_cast<std::size_t>(tries - 1)) << c.label << ": a wait between tries";
            EXPECT_EQ(readFile(path), bytes) << c.label << ": a load never writes";
        }
    }
}

// A file whose identity changed while its bytes did not (a FAT32 or exFAT volume moved its times
// by an hour at a daylight-saving change; an SMB rename answered twice put the same bytes there
// again) is what this run last loaded or wrote: saves go on replacing it. A real change, however
// small, is still left alone.
TEST_F(Store, OnlyChangedBytesMakeAFileSomeoneElses) {
    namespace fs = std::filesystem;
    const ledger loadedLedger = samples::varied();
    ledger next = loadedLedger;
    next.finish();
    const struct {
        const char* label;
        // Changes the file between two saves of this run. All four changes alter its identity;
        // only the last two alter its bytes.
        std::function<void(const std::string&)> touch;
        bool replaced;
    } cases[] = {
        {"written an hour later by the clock",
         [](const std::string& p) {
             fs::last_write_time(testing::fsPath(p), fs::last_write_time(testing::fsPath(p)) + std::chrono::hours(1));
         },
         true},
        {"the same bytes renamed in again",
         [](const std::string& p) {
             // A new file moved over the old one: the name and the bytes are the same, the file
             // behind them is not.
             writeFile(p + ".again", readFile(p));
             fs::rename(testing::fsPath(p + ".again"), testing::fsPath(p));
         },
         true},
        {"one byte changed, same length",
         [](const std::string& p) {
             std::string bytes = readFile(p);
             // Flips one bit in the middle, so the length stays and nothing short of the bytes
             // themselves shows the change.
             bytes[bytes.size() / 2] ^= 0x01;
             writeFile(p, bytes);
         },
         false},
        {"one byte added",
         [](const std::string& p) { writeFile(p, readFile(p) + " "); },
         false},
    };
    // The digest of the known bytes can come from two places, from loading the file or from
    // writing it, and each has to recognise the file later.
    for (const bool fromLoad : {true, false}) {
        for (const auto& c : cases) {
            const std::string label = std::string(fromLoad ? "loaded, " : "saved, ") + c.label;
            ASSERT_TRUE(save(loadedLedger, path).ok());
            historyEncoder encoder;
            std::optional<fileIdentity> known;
            bytesDigest knownBytes;
            if (fromLoad) {
                ASSERT_TRUE(load(path, systemFiles(), &known, &knownBytes).ok()) << label;
            } else {
                // Loads without asking for a digest, so the one used below can only be what the
                // first save reports.
                ASSERT_TRUE(load(path, systemFiles(), &known).ok()) << label;
                const auto first = saveIfUnchanged(loadedLedger, path, encoder, systemFiles(), known, &knownBytes);
                ASSERT_TRUE(first.ok() && first.value() == saveOutcome::written) << label;
            }
            // A copy, because a successful save below changes `known`.
            const fileIdentity before = *known;
            c.touch(path);
            // Guards the test: with an unchanged identity the save would have no reason to look at
            // the bytes, and the cases would prove nothing.
            ASSERT_NE(systemFiles().identify(path).value(), before) << label << ": the identity must change";
            const std::string theirs = readFile(path);

            const auto saved = saveIfUnchanged(next, path, encoder, systemFiles(), known, &knownBytes);
            ASSERT_TRUE(saved.ok()) << label << ": " << saved.err().text;
            if (c.replaced) {
                EXPECT_EQ(saved.value(), saveOutcome::written) << label;
                EXPECT_EQ(readFile(path), encodeHistory(next)) << label;
                // Identity and digest both move on to the new file. If either stayed behind, a
                // later save could refuse this run's own file or accept a foreign one.
                EXPECT_EQ(known, systemFiles().identify(path).value()) << label;
                // A digest depends on where the text was cut, so the expected one is computed with
                // the same cuts.
                EXPECT_EQ(knownBytes, digestOf(encodeHistory(next), knownBytes.cuts)) << label;
                // The next save goes on as usual.
                const auto again = saveIfUnchanged(next, path, encoder, systemFiles(), known, &knownBytes);
                EXPECT_TRUE(again.ok() && again.value() == saveOutcome::written) << label;
            } else {
                EXPECT_EQ(saved.value(), saveOutcome::leftAlone) << label;
                // The other program's bytes stay, including the single flipped bit or added space;
                // the save neither repairs nor merges them.
                EXPECT_EQ(readFile(path), theirs) << label;
            }
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.json"}) << label;
        }
    }
}

}  // namespace
}  // namespace lumbrel
