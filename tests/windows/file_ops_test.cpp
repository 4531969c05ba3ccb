// The Windows file operations against real files in a temporary folder whose name is not ASCII,
// so that every path goes through the UTF-8 to UTF-16 conversion.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "ledger/history/file_ops.h"
#include "ledger/history/history_codec.h"
#include "ledger/history/store.h"
#include "ledger/text/unicode.h"
#include "ledger/base/win32_error_windows.h"
#include "ledger/base/win32_handle_windows.h"
#include "tests/ledger/part_reads.h"

namespace lumbrel {
namespace {

namespace fs = std::filesystem;

// Both kinds of unit are 16 bits wide on Windows, so copying them one by one keeps surrogate pairs
// intact.
std::wstring wideOf(const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// Gives each test a fresh folder. The operations under test take UTF-8 paths, while the helpers
// reach the same files through wideOf and the standard library or the Windows API, so a result is
// checked by a route other than the one that made it.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
        const std::u16string base(reinterpret_cast<const char16_t*>(temp));
        // GetTempPathW ends its path with a backslash, so the name follows directly. The literal
        // is split after \x9C because the letters b and e are hex digits and would otherwise be
        // read as part of the escape.
        folder = utf16ToUtf8(base) + "Zeit \xC3\x9C" "bersicht \xE6\x97\xA5 " + std::to_string(randomName());
        ASSERT_TRUE(fs::create_directory(fs::path(wideOf(folder))));
    }
    void TearDown() override {
        // Taking an error code keeps remove_all from throwing out of TearDown when something still
        // holds a file.
        std::error_code ignored;
        fs::remove_all(fs::path(wideOf(folder)), ignored);
    }

    std::string in(const std::string& name) const { return folder + "\\" + name; }

    // An existing file is truncated and rewritten in place, not replaced by a new one; the
    // identity and sharing tests depend on that. A failed assertion here leaves only this helper,
    // and the test goes on.
    static void put(const std::string& path, const std::string& bytes) {
        std::ofstream out(fs::path(wideOf(path)), std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << path;
    }
    // A file that cannot be opened reads as empty text, just like an empty one, so whoever holds
    // the file exclusively must let go before this is called.
    static std::string contentOf(const std::string& path) {
        std::ifstream file(fs::path(wideOf(path)), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& path) { return fs::exists(fs::path(wideOf(path))); }

    // Opens `path` the way another program might hold it: no sharing at all.
    static kernelHandle holdExclusively(const std::string& path) {
        // The share mode of 0 makes other opens for reading, writing or deleting fail until the
        // returned handle is closed.
        return fileHandle(CreateFileW(wideOf(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    fileOps& files = systemFiles();
    std::string folder;
};

TEST_F(FileOps, ReadsEveryByteOfALargeFile) {
    const std::string bytes = testing::patternedBytes(300'000);
    put(in("history.json"), bytes);
    const result<readOutcome> read = files.readAll(in("history.json"));
    ASSERT_TRUE(read.ok()) << read.err().text;
    EXPECT_FALSE(read.value().missing);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 300,000-byte strings.
    EXPECT_TRUE(read.value().bytes == bytes);
}

// An open file gives its bytes block by block, and its identity asked through it tells whether
// another program wrote it meanwhile. While it is open, no one can delete or replace it.
TEST_F(FileOps, AnOpenFileIsReadInBlocksAndTellsAChangeMadeMeanwhile) {
    const std::string path = in("history.json");
    const std::string bytes = testing::patternedBytes(300'000);
    for (const bool writtenMeanwhile : {false, true}) {
        // Puts the original bytes back at the start of the second pass, too.
        put(path, bytes);
        auto opened = files.openToRead(path);
        ASSERT_TRUE(opened.ok() && opened.value().file) << (opened.ok() ? "missing" : opened.err().text);
        EXPECT_EQ(opened.value().identity, files.identify(path).value());
        readingFile& file = *opened.value().file;
        put(in("copy"), "another file");
        // The move has to fail while `opened` holds the target. The file "copy" therefore stays
        // behind, and the second pass simply overwrites it.
        EXPECT_FALSE(MoveFileExW(wideOf(in("copy")).c_str(), wideOf(path).c_str(), MOVEFILE_REPLACE_EXISTING));
        if (writtenMeanwhile) {
            // The assertion inside put also shows that the reader lets others write. The file
            // grows from 300,000 to 300,004 bytes, so its size changes even if the clock has not
            // moved on.
            put(path, bytes + "more");
        }
        std::string read;
        char block[65536];
        for (;;) {
            const auto got = file.read(block);
            ASSERT_TRUE(got.ok()) << got.err().text;
            // Zero bytes mean the end of the file. With blocks of 65,536 bytes the undisturbed
            // file takes at least five reads before that.
            if (got.value() == 0) {
                break;
            }
            read.append(block, got.value());
        }
        // Asked after the last read and through the same open file, so a change made at any moment
        // of the reading is covered.
        const auto after = file.identify();
        ASSERT_TRUE(after.ok()) << after.err().text;
        // The identities must be equal in the first pass and differ in the second, hence the
        // negation.
        EXPECT_EQ(after.value() == opened.value().identity, !writtenMeanwhile);
        if (!writtenMeanwhile) {
            EXPECT_TRUE(read == bytes);
        }
    }
    // A missing parent folder counts as a missing file: the result is ok, with no file in it, and
    // not an error.
    const auto missing = files.openToRead(in("gone\\history.json"));
    ASSERT_TRUE(missing.ok()) << missing.err().text;
    EXPECT_TRUE(missing.value().missing && !missing.value().file);
}

// Every reader of the history (a load, the companion) shares delete, so the tracker's save can put
// a new file under the name meanwhile; the reader goes on with the file it opened, whole.
TEST_F(FileOps, AReaderLetsASaveReplaceTheFileItHolds) {
    const std::string path = in("history.json");
    put(path, "the history as it was");
    auto opened = files.openToRead(path);
    ASSERT_TRUE(opened.ok() && opened.value().file) << (opened.ok() ? "missing" : opened.err().text);

    // What a rename or delete of the held file asks for: refused by a reader that does not share
    // delete, whatever the platform then does with the rename.
    {
        // This open shares everything itself, because Windows also checks a new open against the
        // access the reader already has. Whether it succeeds then depends on what the reader
        // shares. The inner scope closes it before the replacement is tried.
        const kernelHandle deleter = fileHandle(CreateFileW(wideOf(path).c_str(), DELETE,
                                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(deleter) << "error " << GetLastError();
    }

    // Windows 10 1809 and later on NTFS rename over it (POSIX semantics); elsewhere (Wine, FAT,
    // older Windows) the classic rename refuses a target that is open at all, and the save waits
    // that out as a brief lock. Either way nothing is half done.
    put(in(".history-7.tmp"), "the history saved now");
    const status replaced = files.replaceFile(in(".history-7.tmp"), path);
    if (replaced.ok()) {
        EXPECT_EQ(contentOf(path), "the history saved now");
        EXPECT_FALSE(exists(in(".history-7.tmp")));
    } else {
        EXPECT_TRUE(files.isBriefLock(replaced.error())) << replaced.error().code << " " << replaced.error().text;
        EXPECT_EQ(contentOf(path), "the history as it was");
    }

    // Read only after the replacement: the name may belong to the new file by now, yet the open
    // reader must still give the old text.
    std::string read;
    char block[64];
    for (;;) {
        const auto got = opened.value().file->read(block);
        ASSERT_TRUE(got.ok()) << got.err().text;
        if (got.value() == 0) {
            break;
        }
        read.append(block, got.value());
    }
    EXPECT_EQ(read, "the history as it was");
}

// Also while another program holds the file open for writing.
TEST_F(FileOps, APartIsReadThroughTheCallersBlock) {
    const std::string path = in("history.json");
    put(path, testing::patternedBytes(testing::partReadSize));
    // The writer has to share reading, or no reader could open the file. The reader for its part
    // has to share writing, because this handle already has write access.
    const kernelHandle writer = fileHandle(CreateFileW(wideOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    testing::expectPartsReadThroughTheBlock(files, path);
}

TEST_F(FileOps, MissingFileOrFolderIsReportedAsMissing) {
    // Windows has different error codes for a missing file and for a missing folder on the way to
    // it; both must come out as missing.
    const struct {
        const char* label;
        std::string path;
    } cases[] = {
        {"file", in("history.json")},
        {"folder", in("Mirt\\Orvane Lumbrel\\history.json")},
    };
    for (const auto& c : cases) {
        const result<readOutcome> read = files.readAll(c.path);
        ASSERT_TRUE(read.ok()) << c.label << ": " << read.err().text;
        EXPECT_TRUE(read.value().missing) << c.label;
        EXPECT_TRUE(read.value().bytes.empty()) << c.label;
    }
}

TEST_F(FileOps, ReadErrorNamesThePathAndKeepsTheCode) {
    put(in("history.json"), "{}\n");
    const kernelHandle held = holdExclusively(in("history.json"));
    ASSERT_TRUE(held);
    const result<readOutcome> read = files.readAll(in("history.json"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.err().code, ERROR_SHARING_VIOLATION);
    // The message is the operation, the path as the caller gave it in UTF-8, and the system's text
    // for the code.
    EXPECT_EQ(read.err().text, "open " + in("history.json") + ": " + systemMessage(ERROR_SHARING_VIOLATION));
}

TEST(SystemMessage, IsTheSystemTextWithoutTheLineBreak) {
    const std::string text = systemMessage(ERROR_FILE_NOT_FOUND);
    // Has to stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ');
}

TEST_F(FileOps, MakeFoldersCreatesEveryMissingParent) {
    const std::string deep = in("Mirt\\Orvane Lumbrel");
    EXPECT_TRUE(files.makeFolders(deep).ok());
    EXPECT_TRUE(fs::is_directory(fs::path(wideOf(deep))));
    EXPECT_TRUE(files.makeFolders(deep).ok()) << "an existing folder is fine";
    // Forward slashes separate folders as backslashes do, and the one at the end adds no further
    // folder. "Mirt" exists by now, so this also starts from a half-present path.
    EXPECT_TRUE(files.makeFolders(in("Mirt/with forward/slashes/")).ok());
    EXPECT_TRUE(fs::is_directory(fs::path(wideOf(in("Mirt\\with forward\\slashes")))));
}

TEST_F(FileOps, MakeFoldersRefusesAFileInTheWay) {
    put(in("Mirt"), "not a folder");
    const status made = files.makeFolders(in("Mirt\\Orvane Lumbrel"));
    ASSERT_FALSE(made.ok());
    // rfind from position 0 matches at the start only, which checks the prefix without fixing the
    // system's wording. The path named is the part that failed, "Mirt", not the deeper folder
    // asked for.
    EXPECT_EQ(made.error().text.rfind("mkdir " + in("Mirt") + ": ", 0), 0u) << made.error().text;
    EXPECT_EQ(contentOf(in("Mirt")), "not a folder");
}

TEST_F(FileOps, CreateNewWritesFlushesAndCloses) {
    // Starts with the opposite of the expected answer, so the check below shows that createNew
    // sets it.
    bool exists = true;
    result<std::unique_ptr<openFile>> created = files.createNew(in(".history-1.tmp"), exists);
    ASSERT_TRUE(created.ok()) << created.err().text;
    EXPECT_FALSE(exists);
    openFile& file = *created.value();
    EXPECT_TRUE(file.write("{\"Version\":1}").ok());
    EXPECT_TRUE(file.write("\n").ok());
    EXPECT_TRUE(file.flush().ok());
    EXPECT_TRUE(file.close().ok());
    // Checked after close: the two writes must have followed each other in the file, with nothing
    // added between them.
    EXPECT_EQ(contentOf(in(".history-1.tmp")), "{\"Version\":1}\n");
    const status again = file.close();
    ASSERT_FALSE(again.ok()) << "a second close is an error, not a second CloseHandle";
    EXPECT_EQ(again.error().text.rfind("close " + in(".history-1.tmp") + ": ", 0), 0u) << again.error().text;
}

TEST_F(FileOps, CreateNewNeverOpensAnExistingFile) {
    put(in(".history-7.tmp"), "someone else's");
    bool exists = false;
    const result<std::unique_ptr<openFile>> created = files.createNew(in(".history-7.tmp"), exists);
    ASSERT_FALSE(created.ok());
    // A failure with `exists` set means the name is taken, which a caller can answer by drawing
    // another one.
    EXPECT_TRUE(exists);
    EXPECT_EQ(created.err().text.rfind("open " + in(".history-7.tmp") + ": ", 0), 0u) << created.err().text;
    EXPECT_EQ(contentOf(in(".history-7.tmp")), "someone else's");
}

TEST_F(FileOps, CreateNewInAMissingFolderIsNotAClash) {
    bool exists = true;
    const result<std::unique_ptr<openFile>> created = files.createNew(in("gone\\.history-1.tmp"), exists);
    ASSERT_FALSE(created.ok());
    EXPECT_FALSE(exists) << "drawing another name would not help";
}

TEST_F(FileOps, ReplaceFileMovesOverTheTarget) {
    const struct {
        const char* label;
        bool targetExists;
    } cases[] = {{"over an existing file", true}, {"first save, no target yet", false}};
    for (const auto& c : cases) {
        if (c.targetExists) {
            put(in("history.json"), "old");
        }
        put(in(".history-2.tmp"), "new");
        EXPECT_TRUE(files.replaceFile(in(".history-2.tmp"), in("history.json")).ok()) << c.label;
        EXPECT_EQ(contentOf(in("history.json")), "new") << c.label;
        EXPECT_FALSE(exists(in(".history-2.tmp"))) << c.label;
        // Clears the target so that the second case really starts without one.
        files.remove(in("history.json"));
    }
}

TEST_F(FileOps, ReplaceFileFailsWhileAnotherProgramHoldsTheTarget) {
    put(in("history.json"), "old");
    put(in(".history-3.tmp"), "new");
    {
        const kernelHandle held = holdExclusively(in("history.json"));
        ASSERT_TRUE(held);
        const status replaced = files.replaceFile(in(".history-3.tmp"), in("history.json"));
        ASSERT_FALSE(replaced.ok());
        // The code is only required to be nonzero here. The text is the system's alone, without
        // the operation and path that readAll puts in front.
        EXPECT_NE(replaced.error().code, 0);
        EXPECT_EQ(replaced.error().text, systemMessage(static_cast<DWORD>(replaced.error().code)));
    }
    // Outside the scope above, because contentOf could not open the target while it was held
    // exclusively.
    EXPECT_EQ(contentOf(in("history.json")), "old");
    EXPECT_EQ(contentOf(in(".history-3.tmp")), "new");
}

TEST_F(FileOps, MoveToNewNeverReplacesAFileAndTheFolderIsFlushed) {
    put(in(".backup-1.tmp"), "whole");
    put(in("history 2025-03-05.json"), "someone's");
    const status refused = files.moveToNew(in(".backup-1.tmp"), in("history 2025-03-05.json"));
    ASSERT_FALSE(refused.ok());
    // The code tells a taken name from other failures. The source file is left whole, so the same
    // one can be moved under another name below.
    EXPECT_EQ(refused.error().code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(contentOf(in("history 2025-03-05.json")), "someone's");
    EXPECT_EQ(contentOf(in(".backup-1.tmp")), "whole");

    ASSERT_TRUE(files.moveToNew(in(".backup-1.tmp"), in("history 2025-03-05 101500.json")).ok());
    EXPECT_EQ(contentOf(in("history 2025-03-05 101500.json")), "whole");
    EXPECT_FALSE(exists(in(".backup-1.tmp")));

    EXPECT_TRUE(files.flushFolder(folder).ok());
    EXPECT_FALSE(files.flushFolder(in("none")).ok());
}

TEST_F(FileOps, RemoveDeletesAndIgnoresWhatIsNotThere) {
    put(in(".history-4.tmp"), "x");
    files.remove(in(".history-4.tmp"));
    EXPECT_FALSE(exists(in(".history-4.tmp")));
    // Removing it a second time must pass quietly; there is no result to check.
    files.remove(in(".history-4.tmp"));
}

TEST(RandomName, DrawsDifferentNumbers) {
    std::set<std::uint32_t> drawn;
    for (int i = 0; i < 16; ++i) {
        drawn.insert(randomName());
    }
    // Repeats are allowed among the 16 draws. What fails is a source that gives the same number
    // each time.
    EXPECT_GT(drawn.size(), 1u);
}

TEST_F(FileOps, IdentityTellsOneVersionOfTheFileFromAnother) {
    const std::string path = in("history.json");
    // An absent file, with or without its folder, is a successful answer holding no identity, so a
    // caller can tell it from a file that could not be examined.
    for (const std::string& absent : {path, in("gone\\history.json")}) {
        const auto none = files.identify(absent);
        ASSERT_TRUE(none.ok()) << absent << ": " << none.err().text;
        EXPECT_FALSE(none.value().has_value()) << absent;
    }

    put(path, "first");
    const auto first = files.identify(path);
    ASSERT_TRUE(first.ok() && first.value()) << (first.ok() ? "none" : first.err().text);
    const result<readOutcome> read = files.readAll(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().identity, *first.value()) << "reading gives the same identity";
    EXPECT_EQ(files.identify(path).value(), first.value()) << "looking again changes nothing";

    // Each way another program might change the file gives another identity.
    put(in("copy"), "first");
    // The copy has the same five bytes as the file it replaces, so neither content nor length
    // could tell the two apart.
    ASSERT_TRUE(MoveFileExW(wideOf(in("copy")).c_str(), wideOf(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    const auto copied = files.identify(path).value();
    EXPECT_NE(copied, first.value()) << "replaced by a copy with the same bytes";
    // Grows the file from 5 to 14 bytes, so the difference does not hang on how finely the file
    // system records times.
    put(path, "second, longer");
    EXPECT_NE(files.identify(path).value(), copied) << "rewritten in place";

    // The replacement keeps the identity of the file moved: a save knows the file it wrote.
    put(in(".history-5.tmp"), "ours");
    // Taken before the move, under the temporary name; the rename itself must not alter it.
    const auto ours = files.identify(in(".history-5.tmp")).value();
    ASSERT_TRUE(files.replaceFile(in(".history-5.tmp"), path).ok());
    EXPECT_EQ(files.identify(path).value(), ours);
}

TEST_F(FileOps, IdentityAnswersWhileAnotherProgramHoldsTheFile) {
    put(in("history.json"), "held");
    const auto before = files.identify(in("history.json"));
    ASSERT_TRUE(before.ok());
    const kernelHandle held = holdExclusively(in("history.json"));
    ASSERT_TRUE(held);
    // Opening for reading would fail here with a sharing violation, as it does for readAll, so the
    // identity has to be found without read access.
    const auto whileHeld = files.identify(in("history.json"));
    ASSERT_TRUE(whileHeld.ok()) << whileHeld.err().text;
    EXPECT_EQ(whileHeld.value(), before.value());
}

TEST_F(FileOps, IsFolderOnlyForFoldersThatCanBeReached) {
    put(in("file"), "x");
    // In the rows `folder` is the fixture's temporary folder, while c.folder below is the expected
    // answer. The drive rows rely on the machine having a C: drive and no Q: drive.
    const struct {
        const char* label;
        std::string path;
        bool folder;
    } cases[] = {
        {"a folder", folder, true},
        {"a folder with its separator", folder + "\\", true},
        {"a file", in("file"), false},
        {"nothing there", in("gone"), false},
        {"the root of a drive, without its separator", "C:", true},
        {"a drive that is not there", "Q:", false},
        {"a folder on a drive that is not there", "Q:\\Users\\user\\AppData\\Local", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files.isFolder(c.path), c.folder) << c.label;
    }
}

// An unplugged disk or a drive not mapped yet: the file may well be there, so it is no fresh start.
TEST_F(FileOps, AHistoryOnADriveThatIsNotThereCannotBeLoaded) {
    const std::string path = "Q:\\Users\\user\\AppData\\Local\\Mirt\\Orvane Lumbrel\\history.json";
    const result<ledger> loaded = load(path, files);
    ASSERT_FALSE(loaded.ok());
    // The folder named lies two levels above the one that holds the file. Where it cannot be
    // reached, a missing history is an error; where it is there, as in the next test, it is a
    // first run.
    EXPECT_EQ(loaded.err().text.rfind("the folder Q:\\Users\\user\\AppData\\Local cannot be reached: open " + path + ": ", 0),
              0u)
        << loaded.err().text;
    EXPECT_FALSE(exists("Q:\\Users"));
}

TEST_F(FileOps, AFirstRunStartsFreshWhereTheBaseFolderIsThere) {
    // Starts out filled, so the check below shows that load empties it when there is no file.
    std::optional<fileIdentity> identity = fileIdentity{};
    const result<ledger> loaded = load(in("Mirt\\Orvane Lumbrel\\history.json"), files, &identity);
    ASSERT_TRUE(loaded.ok()) << loaded.err().text;
    EXPECT_FALSE(identity.has_value());
    // Loading creates no folders, even on a first run.
    EXPECT_FALSE(exists(in("Mirt")));
}

// A scanner or sync client that holds the file a moment: the replacement fails with a code that
// counts as a brief lock, and a save waits it out.
TEST_F(FileOps, AHeldTargetIsABriefLockThatASaveWaitsOut) {
    const std::string path = in("history.json");
    put(path, "old");
    put(in(".history-6.tmp"), "new");
    kernelHandle held = holdExclusively(path);
    ASSERT_TRUE(held);
    const status replaced = files.replaceFile(in(".history-6.tmp"), path);
    ASSERT_FALSE(replaced.ok());
    EXPECT_TRUE(files.isBriefLock(replaced.error())) << replaced.error().code << " " << replaced.error().text;
    // A full disk does not pass by waiting a moment, so it must not count as a lock.
    EXPECT_FALSE(files.isBriefLock(win32Error(ERROR_DISK_FULL)));

    ledger l;
    ASSERT_TRUE(l.addTask("Saved once let go", false).ok());
    // Lets go of the file after 150 ms while save is already trying on this thread, so save has to
    // keep trying for longer than that. The thread uses `held` by reference, which therefore has
    // to outlive it.
    std::thread release([&held] {
        Sleep(150);
        (void)held.reset();
    });
    const status saved = save(l, path, files);
    // Joined before the checks: destroying a thread that was not joined ends the program, and
    // after the join the handle is surely closed, so contentOf can open the file.
    release.join();
    EXPECT_TRUE(saved.ok()) << saved.error().text;
    EXPECT_EQ(contentOf(path), encodeHistory(l));
}

}  // namespace
}  // namespace lumbrel
