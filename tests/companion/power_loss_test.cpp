// The companion's writes against a power loss at every moment: whatever the disk keeps, every
// file under its own name is whole, the history is the one before or the one after, a changed
// history never outlives the backup kept before it, and what the command said it did is on the
// disk once it returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/cli.h"
#include "tests/companion/command_io.h"
#include "tests/ledger/power_loss_files.h"
#include "tests/ledger/scoped_zone.h"

namespace lumbrel {
namespace {

using testing::powerLossFiles;

// 09:00          09:45      10:00               10:30
// [Active Inbox mail)[Idle Inbox)[Active General code)
const std::string morning =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
    R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:45:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
    R"({"Start":"2025-03-05T09:45:00Z","End":"2025-03-05T10:00:00Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"},)"
    R"({"Start":"2025-03-05T10:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
    "\n";

// 11:00          11:30
// [Active General code)
const std::string laptop =
    R"({"Version":1,"Tasks":[],"History":[)"
    R"({"Start":"2025-03-05T11:00:00Z","End":"2025-03-05T11:30:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
    "\n";

constexpr const char* history = "/home/user/history.json";
constexpr const char* backups = "/home/user/Backups";

bool notRunning(std::string_view) { return false; }

// Temporary files carry a leading dot; every other name is one that someone will look for.
bool finalName(const std::string& path) { return !powerLossFiles::nameOf(path).starts_with("."); }

std::optional<std::string> notWhole(const powerLossFiles& disk, const powerLossFiles::diskImage& image) {
    for (const auto& [path, file] : image) {
        if (finalName(path) && file.bytes != disk.wholeBytes(file.inode)) {
            return path + " is not whole: " + std::to_string(file.bytes.size()) + " of " +
                   std::to_string(disk.wholeBytes(file.inode).size()) + " bytes";
        }
    }
    return std::nullopt;
}

std::string complaints(const powerLossFiles::verdict& v) {
    std::string text;
    for (const std::string& c : v.complaints) {
        text += c + "\n";
    }
    return text;
}

class PowerLoss : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& args) {
        return runCompanion(args, out, err, clock, disk, notRunning);
    }

    // A correction's states: the history before or after it, the backup there whenever the
    // history is the one after, and both once the command returned.
    powerLossFiles::verdict correctionStates() {
        const std::string after = disk.liveFiles().at(history);
        const auto check = [&](const powerLossFiles::diskImage& image, bool allSteps) -> std::optional<std::string> {
            if (const auto broken = notWhole(disk, image)) {
                return broken;
            }
            const auto kept = image.find(history);
            if (kept == image.end()) {
                return std::string("the history is gone");
            }
            if (kept->second.bytes != morning && kept->second.bytes != after) {
                return std::string("the history is neither the one before nor the one after");
            }
            bool backedUp = false;
            for (const auto& [path, file] : image) {
                backedUp = backedUp || (powerLossFiles::parentOf(path) == backups && finalName(path) &&
                                        file.bytes == morning);
            }
            if (kept->second.bytes == after && !backedUp) {
                return std::string("the corrected history is there, its backup is not");
            }
            if (allSteps && kept->second.bytes != after) {
                return std::string("the correction was told done but is not on the disk");
            }
            return std::nullopt;
        };
        return disk.everyPowerLoss(check);
    }

    testing::scopedZone utc{"UTC"};
    testing::fixedClock clock;
    testing::stringSink out;
    testing::stringSink err;
    powerLossFiles disk;
};

TEST_F(PowerLoss, ACorrectionKeepsItsBackupAndTheHistoryWholeAtEveryMoment) {
    disk.haveFile(history, morning);
    ASSERT_EQ(run({"correct", history, "--from", "2025-03-05 09:30", "--to", "2025-03-05 10:15", "--as", "away"}), 0)
        << err.text;
    const powerLossFiles::verdict v = correctionStates();
    EXPECT_TRUE(v.complaints.empty()) << complaints(v);
    EXPECT_GT(v.states, disk.steps()) << "every crash point, in both models";
}

TEST_F(PowerLoss, ASecondCorrectionInTheSameSecondKeepsItsOwnBackup) {
    disk.haveFile(history, morning);
    disk.haveFile(std::string(backups) + "/history 2025-03-05 120000.json", laptop);
    ASSERT_EQ(run({"correct", history, "--from", "9:30", "--to", "10:15", "--as", "remove"}), 0) << err.text;
    EXPECT_TRUE(disk.liveFiles().contains(std::string(backups) + "/history 2025-03-05 120000 (2).json"));
    const powerLossFiles::verdict v = correctionStates();
    EXPECT_TRUE(v.complaints.empty()) << complaints(v);
}

TEST_F(PowerLoss, AMergeIntoANewFolderIsWholeOrAbsentAndThereOnceDone) {
    disk.haveFile(history, morning);
    disk.haveFile("/home/user/laptop.json", laptop);
    disk.haveFolder("/home/user");
    const std::string merged = "/home/user/joined/today/merged.json";
    ASSERT_EQ(run({"merge", history, "/home/user/laptop.json", "--out", merged}), 0) << err.text;
    const auto check = [&](const powerLossFiles::diskImage& image, bool allSteps) -> std::optional<std::string> {
        if (const auto broken = notWhole(disk, image)) {
            return broken;
        }
        if (image.at(history).bytes != morning || image.at("/home/user/laptop.json").bytes != laptop) {
            return std::string("an input changed");
        }
        if (allSteps && !image.contains(merged)) {
            return std::string("the merge was told done but its file is not on the disk");
        }
        return std::nullopt;
    };
    const powerLossFiles::verdict v = disk.everyPowerLoss(check);
    EXPECT_TRUE(v.complaints.empty()) << complaints(v);
}

// What the model itself must catch, so that a pass above means something: a backup made under its
// own name and then written, the way a file is most simply made.
TEST_F(PowerLoss, TheModelCatchesAFileWrittenUnderItsOwnName) {
    disk.haveFolder(backups);
    bool exists = false;
    auto file = disk.createNew(std::string(backups) + "/history 2025-03-05.json", exists);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file.value()->write(morning).ok());
    ASSERT_TRUE(file.value()->flush().ok());
    ASSERT_TRUE(disk.flushFolder(backups).ok());
    const powerLossFiles::verdict v = disk.everyPowerLoss(
        [&](const powerLossFiles::diskImage& image, bool) { return notWhole(disk, image); });
    ASSERT_FALSE(v.complaints.empty());
    EXPECT_TRUE(v.complaints.front().starts_with(std::string(backups) + "/history 2025-03-05.json is not whole: 0 of "))
        << v.complaints.front();
}

}  // namespace
}  // namespace lumbrel
