// The companion on real files: what it prints, its exit codes, and that it never writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "companion/cli.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/temp_folder.h"

namespace lumbrel {
namespace {


class stringSink final : public byteSink {
public:
    status write(std::string_view bytes) override {
        text += bytes;
        return std::nullopt;
    }
    std::string text;
};

class fixedClock final : public clockSource {
public:
    instant now() override { return toLocal(*parseRfc3339("2025-03-05T12:00:00Z")); }
};

// Output is in the machine's zone; these tests pin it to UTC where the platform lets them.
class Companion : public ::testing::Test {
protected:
    std::string historyWith(const std::string& text) {
        const std::string path = folder_.path("history.json");
        testing::writeFile(path, text);
        return path;
    }

    static std::string readAll(const std::string& path) { return testing::readFile(path); }

    int run(std::vector<std::string> args) {
        out.text.clear();
        err.text.clear();
        return runCompanion(args, out, err, clock_, systemFiles());
    }

    stringSink out;
    stringSink err;

private:
    fixedClock clock_;
    testing::tempFolder folder_;
    testing::scopedZone utc_{"UTC"};
};

const std::string twoSpans =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
    R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"}],)"
    R"("Current":{"Start":"2025-03-05T10:30:00Z","End":"2025-03-05T10:45:30.5Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"},)"
    R"("SessionStart":"2025-03-05T09:00:00Z","NextTaskID":1})"
    "\n";

TEST_F(Companion, BadArgumentsPrintUsageAndExitTwo) {
    const std::string path = historyWith(twoSpans);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", path},
        {"check"},
        {"check", path, path},
        {"report", path},
        {"report", "minutes", path},
        {"report", "hours", "--period", "year", path},
        {"report", "hours", "--offset", "x", path},
        {"report", "hours", "--at", "yesterday", path},
        {"export", "--period", path},
        {"export"},
        {"html"},
        {"html", "--period", "year", path},
        {"html", path, path},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(run(args), 2);
        EXPECT_EQ(err.text.rfind("usage: lumbrel", 0), 0u);
        EXPECT_TRUE(out.text.empty());
    }
}

TEST_F(Companion, CheckSummarisesAndNormalizeClosesTheOpenSpan) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"check", path}), 0) << err.text;
    EXPECT_EQ(out.text, "1 tasks, 2 spans, first day 2025-03-05, last day 2025-03-05\n");

    ASSERT_EQ(run({"normalize", path}), 0) << err.text;
    EXPECT_EQ(out.text,
              R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
              R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
              R"({"Start":"2025-03-05T10:30:00Z","End":"2025-03-05T10:45:30.5Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"}],)"
              R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
              "\n");
    EXPECT_EQ(readAll(path), twoSpans) << "the companion never writes the history";
}

TEST_F(Companion, DamagedHistoryExitsOneWithTheLoadError) {
    const std::string damaged = "{\"Version\":1,\"Tasks\":[";
    const std::string path = historyWith(damaged);
    for (const std::string verb : {"check", "normalize"}) {
        EXPECT_EQ(run({verb, path}), 1);
        EXPECT_EQ(err.text.rfind("reading history: ", 0), 0u) << err.text;
        EXPECT_TRUE(out.text.empty());
    }
    EXPECT_EQ(run({"report", "hours", path}), 1);
    EXPECT_EQ(readAll(path), damaged);

    const std::string future = historyWith("{\"Version\":2}\n");
    EXPECT_EQ(run({"check", future}), 1);
    EXPECT_EQ(err.text, "unrecognized history file version\n");
}

TEST_F(Companion, ReportAndExportUseTheChosenPeriodAndInstant) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"report", "apps", "--period", "week", "--at", "2025-03-07T08:00:00Z", path}), 0) << err.text;
    EXPECT_EQ(out.text,
              "Mar 3, 2025 \u2013 Mar 9, 2025\n"
              "ACTIVE  01:30:00       IDLE  00:15:30\n"
              "\n"
              "Foreground application time\n"
              "01:30:00    mail\n");

    ASSERT_EQ(run({"report", "hours", "--offset", "-1", path}), 0) << err.text;
    EXPECT_NE(out.text.find("Mar 4, 2025 \u2013 Mar 4, 2025\n"), std::string::npos) << out.text;

    ASSERT_EQ(run({"export", "--at", "2025-03-05T23:00:00Z", path}), 0) << err.text;
    EXPECT_EQ(out.text,
              "Start,End,Seconds,Task,Application,Status\n"
              "2025-03-05T09:00:00Z,2025-03-05T10:30:00Z,5400.000,Inbox,mail,Active\n"
              "2025-03-05T10:30:00Z,2025-03-05T10:45:30Z,930.500,Inbox,,Idle\n");
}

TEST_F(Companion, HtmlWritesThePageOfTheChosenPeriod) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"html", "--period", "week", "--at", "2025-03-07T08:00:00Z", path}), 0) << err.text;
    EXPECT_EQ(out.text.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(out.text.find("Mar 3, 2025 \u2013 Mar 9, 2025"), std::string::npos);
    EXPECT_NE(out.text.find("id=\"total-k-active\">01:30:00<"), std::string::npos);
    EXPECT_TRUE(err.text.empty());

    EXPECT_EQ(run({"html", historyWith("{\"Version\":1,\"Tasks\":[")}), 1);
    EXPECT_TRUE(out.text.empty());
}

}  // namespace
}  // namespace lumbrel
