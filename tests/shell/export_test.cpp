/*
 * Exports the tracked time of a simulated window and checks the CSV files that result, the shell
 * call that opens their folder and the message boxes that report failures. SetUp builds the window
 * before each test, so a test can begin with a click on the export command or a call to exportCSV.
 * Spans are pushed straight into the ledger's history, and the fake clock supplies the day that
 * file names carry. The failure test builds its own desktop, file store and tracker for each case,
 * so that breaking one does not touch the fixture's or the next case's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "tests/ledger/scoped_zone.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

constexpr const char* header = "Start,End,Seconds,Task,Application,Status\n";

class exportCsv : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }

    // Filters by the export prefix, so that any other file in the history folder is not counted.
    // The order is that of filesIn, so tests comparing several exports sort the contents first.
    std::vector<std::string> exports() const {
        std::vector<std::string> names;
        for (const std::string& name : files.filesIn(historyFolder)) {
            if (name.starts_with("Lumbrel-")) {
                names.push_back(name);
            }
        }
        return names;
    }
    std::string exported(const std::string& name) const {
        return files.read(std::string(historyFolder) + "\\" + name);
    }
    // Goes past the tracker's own start and stop, so a test can place spans at times the clock
    // never showed. No task is set, which the export writes as "General tracking".
    void addSpan(spanKind kind, instant start, instant end, std::string_view app = "notepad") {
        entry e;
        e.Start = start;
        e.End = end;
        e.App = std::string(app);
        e.Kind = kind;
        w.tracking().ledger().History.push_back(e);
    }
};

TEST_F(exportCsv, anEmptyPeriodGivesTheHeaderAloneAndOpensTheFolder) {
    click(ids::exportCsv);
    const std::vector<std::string> names = exports();
    ASSERT_EQ(names.size(), 1u);
    // The number after the date is random, so only its form is checked: 0 alone, or digits without
    // a leading zero.
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(Lumbrel-2025-03-04-(0|[1-9][0-9]*)\.csv)"))) << names[0];
    EXPECT_EQ(exported(names[0]), header);
    EXPECT_EQ(os.calls("shellExecuteOpen"), std::vector<std::string>{std::string("shellExecuteOpen ") + historyFolder});
    EXPECT_TRUE(os.boxes.empty());
    EXPECT_FALSE(os.calls("enableWindow").empty()) << "the command renders the timer";
}

TEST_F(exportCsv, writesTheSpansOfThePeriodTheReportsShow) {
    const instant yesterday = timeline::at("08:00:00") - hours(24);
    addSpan(kind::active, yesterday, yesterday + minutes(10));
    addSpan(kind::active, timeline::at("08:00:00"), timeline::at("08:30:00"));
    // From 08:30:00 to 08:31:30.5 is 90.5 seconds: the seconds column must keep the half as
    // 90.500, while the end column drops it.
    addSpan(kind::idle, timeline::at("08:30:00"), timeline::at("08:31:30.5"), "");
    clock.set("12:00:00");

    // The first export covers March 4; the step back makes the second cover March 3, with the
    // clock still on March 4.
    click(ids::exportCsv);
    click(ids::previous);
    click(ids::exportCsv);
    std::vector<std::string> contents;
    for (const std::string& name : exports()) {
        contents.push_back(exported(name));
    }
    // Random numbers in the names hide which export came first. The contents share one header, so
    // sorting them puts March 3 ahead of March 4.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{
                            std::string(header) +
                                "2025-03-03T08:00:00Z,2025-03-03T08:10:00Z,600.000,General tracking,notepad,Active\n",
                            std::string(header) +
                                "2025-03-04T08:00:00Z,2025-03-04T08:30:00Z,1800.000,General tracking,notepad,Active\n"
                                "2025-03-04T08:30:00Z,2025-03-04T08:31:30Z,90.500,General tracking,,Idle\n",
                        }));
    for (const std::string& name : exports()) {
        EXPECT_TRUE(name.starts_with("Lumbrel-2025-03-04-")) << "named for the day of export, not of the period";
    }
}

TEST_F(exportCsv, theNameCarriesTheLocalDate) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    const testing::scopedZone berlin(testing::berlin);
    clock.set("23:30:00");  // 00:30 on March 5 in Berlin
    click(ids::exportCsv);
    ASSERT_EQ(exports().size(), 1u);
    EXPECT_TRUE(exports()[0].starts_with("Lumbrel-2025-03-05-")) << exports()[0];
}

TEST_F(exportCsv, eachExportIsANewFile) {
    // The clock stands still between the clicks, so both names carry the same date and only the
    // number after it keeps them apart.
    click(ids::exportCsv);
    click(ids::exportCsv);
    EXPECT_EQ(exports().size(), 2u);
}

TEST_F(exportCsv, aTakenNameIsReplacedByAnotherRandomOne) {
    files.namesTaken = 3;
    click(ids::exportCsv);
    EXPECT_EQ(exports().size(), 1u);
    EXPECT_TRUE(os.boxes.empty());
}

TEST_F(exportCsv, failuresAreShownAndLeaveNoFile) {
    // The first three cases fail before a file is made and show the error's own text. The last two
    // fail on a file already created, so a line about the unfinished export comes first and the
    // file must be gone afterwards.
    const struct {
        const char* label;
        std::function<void(testFiles&)> breakFiles;
        std::string message;
    } cases[] = {
        {"the folder cannot be made", [](testFiles& f) { f.makeFoldersFails = error{"Access is denied."}; },
         "Access is denied."},
        {"the file cannot be created", [](testFiles& f) { f.createFails = error{"The disk is full."}; },
         "The disk is full."},
        {"every random name is taken", [](testFiles& f) { f.namesTaken = 1'000'000; }, "The file exists."},
        {"a write fails", [](testFiles& f) { f.writeFails = error{"The disk is full."}; },
         "Could not finish the CSV export.\nThe disk is full."},
        {"closing fails", [](testFiles& f) { f.closeFails = error{"The network name is no longer available."}; },
         "Could not finish the CSV export.\nThe network name is no longer available."},
    };
    for (const auto& c : cases) {
        testFiles broken;
        fakeDesktop desk;
        tracker record{desk, clock, broken};
        buildWindow(record, desk, false);
        // Broken only once the window is built, so that the setup itself meets a working store.
        c.breakFiles(broken);
        desk.log.clear();
        record.exportCSV(clock.now());
        ASSERT_EQ(desk.boxes.size(), 1u) << c.label;
        EXPECT_EQ(desk.boxes[0].text, c.message) << c.label;
        EXPECT_EQ(desk.boxes[0].flags, win::mbIconError) << c.label;
        EXPECT_EQ(desk.boxes[0].owner, record.windows().hwnd()) << c.label;
        EXPECT_TRUE(desk.calls("shellExecuteOpen").empty()) << c.label;
        for (const std::string& made : broken.created) {
            EXPECT_FALSE(broken.exists(made)) << c.label << ": " << made;
        }
        // What is left of the 1,000,000 taken names must exceed 999,000, so fewer than 1000 were
        // tried.
        if (broken.namesTaken > 0) {
            EXPECT_GT(broken.namesTaken, 1'000'000 - 1000) << c.label << ": name attempts are bounded";
        }
    }
}

TEST_F(exportCsv, exportingNeitherSavesNorChangesTheLedger) {
    begin(w, task{});
    tickAfter(std::chrono::seconds(1));
    // Counted after the task has begun and ticked, so whatever files that made belong to the
    // baseline and the export may add exactly one.
    const std::size_t saves = files.created.size();
    const std::vector<std::string> before = timeline::spans(w.tracking().ledger());
    w.exportCSV(clock.now());
    EXPECT_EQ(timeline::spans(w.tracking().ledger()), before);
    EXPECT_EQ(files.created.size(), saves + 1) << "only the export file";
}

}  // namespace
}  // namespace lumbrel::testing
