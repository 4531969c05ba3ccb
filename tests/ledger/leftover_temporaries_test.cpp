// Leftovers of saves that were cut off: ".history-*.tmp" files older than an hour go at start-up,
// and nothing else in the history's folder is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger/history/store.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {

using namespace std::chrono_literals;
using testing::fsPath;
using testing::tempFolder;
using testing::writeFile;

TEST(LeftoverTemporaries, OnlyOldSaveTemporariesAreRemoved) {
    const struct {
        const char* name;
        std::chrono::minutes age;
        bool folder;
        bool removed;
    } cases[] = {
        {".history-123.tmp", 120min, false, true},
        {".history-4294967295.tmp", 61min, false, true},
        {".history-.tmp", 120min, false, true},
        {".history-77.tmp", 59min, false, false},   // a save may still be writing it
        {".history-78.tmp", 0min, false, false},
        {"history.json", 600min, false, false},
        {"history (conflicted copy 2025-03-04 091530).json", 600min, false, false},
        {".history-1.tmp.bak", 120min, false, false},
        {"x.history-1.tmp", 120min, false, false},
        {".history-1.txt", 120min, false, false},
        {".history-1", 120min, false, false},
        {"Lumbrel-2025-03-04-1.csv", 600min, false, false},
        {".history-5.tmp", 120min, true, false},     // a folder of that name is not a leftover
    };
    const tempFolder temp;
    const std::string history = temp.path("history.json");
    writeFile(temp.path("reference"), "");
    const auto listed = systemFiles().filesWithTimes(folderOf(history));
    ASSERT_TRUE(listed) << listed.err().text;
    ASSERT_EQ(listed.value().size(), 1u);
    // "Now" is a minute after the reference file was written, by the file system's own clock.
    const instant now = listed.value()[0].lastWrite + 1min;
    std::filesystem::remove(fsPath(temp.path("reference")));

    for (const auto& c : cases) {
        const auto where = fsPath(temp.path(c.name));
        if (c.folder) {
            std::filesystem::create_directory(where);
        } else {
            writeFile(temp.path(c.name), "{\"Version\":1}");
        }
        // A folder's time cannot be set through the C++ library on Windows (it opens folders as
        // files); a folder is never a leftover whatever its age, so a new one shows that too.
        std::error_code folderTimeUnset;
        std::filesystem::last_write_time(where, std::filesystem::last_write_time(where) - std::chrono::minutes(c.age) + 1min,
                                         folderTimeUnset);
        ASSERT_TRUE(c.folder || !folderTimeUnset) << c.name << ": " << folderTimeUnset.message();
    }
    const std::vector<std::string> removed = removeLeftoverTemporaries(history, now);
    for (const auto& c : cases) {
        EXPECT_EQ(std::filesystem::exists(fsPath(temp.path(c.name))), !c.removed) << c.name;
        EXPECT_EQ(std::count(removed.begin(), removed.end(), c.name), c.removed ? 1 : 0) << c.name;
    }
}

TEST(LeftoverTemporaries, AFolderThatCannotBeListedIsLeftAlone) {
    const tempFolder temp;
    EXPECT_TRUE(removeLeftoverTemporaries(temp.path("missing/history.json"), instant::utc(2'000'000'000)).empty());
}

}  // namespace
}  // namespace lumbrel
