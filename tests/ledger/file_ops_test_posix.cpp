// The POSIX file operations: permissions, what counts as missing, and the system's error texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "ledger/history/file_ops.h"
#include "tests/ledger/part_reads.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using testing::tempFolder;
using testing::writeFile;

// Gives the permission bits together with the set-id and sticky bits, the file type masked off. A
// failed stat is only recorded, since gtest's fatal checks cannot be used in a function that
// returns a value; info starts zeroed, so the caller then compares against 0 instead of garbage.
mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PosixFiles, NewFoldersAndFilesAreTheOwnersAlone) {
    const tempFolder temp;
    const std::string existing = temp.path("shared");
    // The mode given to mkdir is cut by the process's umask, so chmod sets 0755 again; without it
    // a umask of 077 would leave 0700 and the comparison below would fail.
    ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);

    ASSERT_TRUE(systemFiles().makeFolders(temp.path("shared/a/b")).ok());
    EXPECT_EQ(permissionsOf(existing), 0755u) << "an existing folder is left as it is";
    EXPECT_EQ(permissionsOf(temp.path("shared/a")), 0700u);
    EXPECT_EQ(permissionsOf(temp.path("shared/a/b")), 0700u);
    EXPECT_TRUE(systemFiles().makeFolders(temp.path("shared/a/b")).ok()) << "making it again is no error";

    // Starts as the opposite of the expected answer, so the check shows that createNew set it.
    bool exists = true;
    auto created = systemFiles().createNew(temp.path("shared/a/b/new"), exists);
    ASSERT_TRUE(created) << created.err().text;
    EXPECT_FALSE(exists);
    EXPECT_EQ(permissionsOf(temp.path("shared/a/b/new")), 0600u);
    EXPECT_TRUE(created.value()->write("text").ok());
    EXPECT_TRUE(created.value()->flush().ok());
    EXPECT_TRUE(created.value()->close().ok());
    EXPECT_EQ(testing::readFile(temp.path("shared/a/b/new")), "text");
}

TEST(PosixFiles, AnExistingFileIsNeverOpenedForCreation) {
    const tempFolder temp;
    const std::string path = temp.path("taken");
    writeFile(path, "keep");
    bool exists = false;
    const auto created = systemFiles().createNew(path, exists);
    ASSERT_FALSE(created);
    EXPECT_TRUE(exists);
    // The error pairs the failed system call and its path with the system's text for EEXIST, and
    // keeps the errno value as its code, so a caller can test the number instead of the wording.
    EXPECT_EQ(created.err().text, "open " + path + ": File exists");
    EXPECT_EQ(created.err().code, EEXIST);
    EXPECT_EQ(testing::readFile(path), "keep");

    // exists still holds true from the call above, so createNew has to clear it here: the folder
    // is missing, and no file has the name.
    const auto inMissingFolder = systemFiles().createNew(temp.path("none/x.tmp"), exists);
    ASSERT_FALSE(inMissingFolder);
    EXPECT_FALSE(exists);
    EXPECT_EQ(inMissingFolder.err().text, "open " + temp.path("none/x.tmp") + ": No such file or directory");
}

TEST(PosixFiles, MissingFilesAndFoldersReadAsMissing) {
    const tempFolder temp;
    writeFile(temp.path("file"), "x");
    // The system has two errors for these: ENOENT for the first two names, ENOTDIR for the third,
    // where a plain file stands in the folder's place. Both have to come back as a successful read
    // with missing set.
    for (const char* relative : {"absent", "absent/history.json", "file/history.json"}) {
        const auto read = systemFiles().readAll(temp.path(relative));
        ASSERT_TRUE(read) << relative << ": " << read.err().text;
        EXPECT_TRUE(read.value().missing) << relative;
    }
    // A folder can be opened for reading and fails only at the first read, with EISDIR, which is
    // why the error names read and not open.
    const auto folder = systemFiles().readAll(temp.path(""));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.err().text, "read " + temp.path("") + ": Is a directory");

    // Opened to be read in blocks: the same answers.
    for (const char* relative : {"absent", "absent/history.json", "file/history.json"}) {
        const auto opened = systemFiles().openToRead(temp.path(relative));
        ASSERT_TRUE(opened) << relative << ": " << opened.err().text;
        EXPECT_TRUE(opened.value().missing && !opened.value().file) << relative;
    }
    const auto openedFolder = systemFiles().openToRead(temp.path(""));
    ASSERT_TRUE(openedFolder && openedFolder.value().file);
    char room[16];
    const auto fromFolder = openedFolder.value().file->read(room);
    ASSERT_FALSE(fromFolder);
    EXPECT_EQ(fromFolder.err().text, folder.err().text);
}

// An open file gives its bytes block by block, and its identity asked through it tells whether it
// was written meanwhile; a file replaced by a rename is still the one read, whole and unchanged.
TEST(PosixFiles, AnOpenFileIsReadInBlocksAndTellsAChangeInPlace) {
    const tempFolder temp;
    const std::string path = temp.path("history.json");
    // With 1000 bytes taken first, 199,000 remain, at least 49 reads of 4096, so the change made
    // meanwhile falls well before the end.
    const std::string bytes = testing::patternedBytes(200'000);
    // Reads to the end, which a count of 0 marks. A failed read is recorded and ends the loop too,
    // otherwise a lasting error would keep it spinning.
    const auto readRest = [](readingFile& file) {
        std::string rest;
        char block[4096];
        for (;;) {
            const auto got = file.read(block);
            EXPECT_TRUE(got) << got.err().text;
            if (!got || got.value() == 0) {
                return rest;
            }
            rest.append(block, got.value());
        }
    };
    const struct {
        const char* label;
        std::function<void()> meanwhile;
        bool sameIdentity;
    } cases[] = {
        {"left alone", [] {}, true},
        {"written in place", [&] { writeFile(path, bytes + "more"); }, false},
        {"replaced by a rename",
         [&] {
             writeFile(path + ".new", "another file");
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        writeFile(path, bytes);
        auto opened = systemFiles().openToRead(path);
        ASSERT_TRUE(opened && opened.value().file) << c.label;
        EXPECT_EQ(opened.value().identity, systemFiles().identify(path).value()) << c.label;
        readingFile& file = *opened.value().file;
        char first[1000];
        // The comparison at the end joins these 1000 bytes to the rest, so a shorter first read
        // has to stop the test here.
        ASSERT_EQ(file.read(first).value(), sizeof first) << c.label;
        c.meanwhile();
        const std::string rest = readRest(file);
        const auto after = file.identify();
        ASSERT_TRUE(after) << c.label;
        EXPECT_EQ(after.value() == opened.value().identity, c.sameIdentity) << c.label;
        // After a write in place the rest may mix old and new bytes, so just the changed identity
        // is checked then, not the content.
        if (c.sameIdentity) {
            EXPECT_TRUE(std::string(first, sizeof first) + rest == bytes) << c.label;
        }
    }
}

TEST(PosixFiles, APartIsReadThroughTheCallersBlock) {
    const tempFolder temp;
    const std::string path = temp.path("history.json");
    writeFile(path, testing::patternedBytes(testing::partReadSize));
    testing::expectPartsReadThroughTheBlock(systemFiles(), path);
}

TEST(PosixFiles, AFileInTheWayOfAFolderIsAnError) {
    const tempFolder temp;
    writeFile(temp.path("file"), "x");
    // mkdir answers EEXIST for a name already taken, so the text for ENOTDIR shows that
    // makeFolders told a plain file from a folder; an existing folder is accepted, as the first
    // test checks.
    const status atTheEnd = systemFiles().makeFolders(temp.path("file"));
    ASSERT_FALSE(atTheEnd.ok());
    EXPECT_EQ(atTheEnd.error().text, "mkdir " + temp.path("file") + ": Not a directory");
    const status above = systemFiles().makeFolders(temp.path("file/below"));
    ASSERT_FALSE(above.ok());
    EXPECT_EQ(above.error().text, "mkdir " + temp.path("file/below") + ": Not a directory");
}

TEST(PosixFiles, ReplacingMovesTheFileOverTheOldOne) {
    const tempFolder temp;
    writeFile(temp.path("new"), "new");
    writeFile(temp.path("old"), "old");
    ASSERT_TRUE(systemFiles().replaceFile(temp.path("new"), temp.path("old")).ok());
    EXPECT_EQ(testing::readFile(temp.path("old")), "new");
    EXPECT_EQ(testing::namesIn(temp.path("")), std::set<std::string>{"old"});

    const status failed = systemFiles().replaceFile(temp.path("gone"), temp.path("old"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "rename " + temp.path("gone") + " " + temp.path("old") + ": No such file or directory");
}

TEST(PosixFiles, MovingToANewNameNeverReplacesAFile) {
    const tempFolder temp;
    writeFile(temp.path("whole.tmp"), "whole");
    writeFile(temp.path("taken"), "someone's");
    // A plain rename would replace taken without a word. The refusal must leave both files as they
    // were, so the caller still has whole.tmp to move to another name, as the next call does.
    const status refused = systemFiles().moveToNew(temp.path("whole.tmp"), temp.path("taken"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(testing::readFile(temp.path("taken")), "someone's");
    EXPECT_EQ(testing::readFile(temp.path("whole.tmp")), "whole");

    ASSERT_TRUE(systemFiles().moveToNew(temp.path("whole.tmp"), temp.path("free")).ok());
    // The extra parentheses keep the comma between the two names from splitting the macro's
    // arguments.
    EXPECT_EQ(testing::namesIn(temp.path("")), (std::set<std::string>{"free", "taken"}));
    EXPECT_EQ(testing::readFile(temp.path("free")), "whole");
}

TEST(PosixFiles, AFolderIsFlushedAndAMissingOneIsAnError) {
    const tempFolder temp;
    EXPECT_TRUE(systemFiles().flushFolder(temp.path("")).ok());
    const status missing = systemFiles().flushFolder(temp.path("none"));
    ASSERT_FALSE(missing.ok());
    // The folder is opened before it is flushed, so a missing one is reported by open.
    EXPECT_EQ(missing.error().text, "open " + temp.path("none") + ": No such file or directory");
}

}  // namespace
}  // namespace lumbrel
