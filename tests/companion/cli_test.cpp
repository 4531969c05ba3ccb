// The companion on real files: what it prints, its exit codes, and that it never writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <nlohmann/json.hpp>

#include "companion/cli.h"
#include "companion/load_failure.h"
#include "tests/ledger/labelled_cases.h"
#include "ledger/history/store.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/temp_folder.h"
#include "tests/companion/command_io.h"

namespace lumbrel {
namespace {

using testing::fixedClock;
using testing::stringSink;

// Output is in the machine's zone; these tests pin it to UTC where the platform lets them.
class Companion : public ::testing::Test {
protected:
    // The file has the same name in every call, so a second call within a test replaces the first
    // history and returns the same path. A test that still needs the earlier text has to keep its
    // own copy.
    std::string historyWith(const std::string& text) {
        const std::string path = folder_.path("history.json");
        testing::writeFile(path, text);
        return path;
    }

    static std::string readAll(const std::string& path) { return testing::readFile(path); }
    // Only forms a name inside the test's folder and creates nothing, which lets tests name files
    // that must not exist. An empty name gives the folder itself.
    std::string pathOf(const std::string& name) const { return folder_.path(name); }
    bool exists(const std::string& path) const { return std::filesystem::exists(testing::fsPath(path)); }

    // Runs the command in this process with captured output and the fixed clock; `args` starts at
    // the command, without a program name. Both sinks are emptied first, so `out` and `err` hold
    // the last run alone: a test that compares two runs must copy the first output before it
    // starts the second.
    int run(std::vector<std::string> args) {
        out.text.clear();
        err.text.clear();
        return runCompanion(args, out, err, clock_, systemFiles());
    }

    stringSink out;
    stringSink err;

private:
    // What the companion takes for now. Runs without `--at` count their day or week from it, so
    // the expected dates in those tests hold on whatever day the tests are run.
    fixedClock clock_;
    testing::tempFolder folder_;
    // Held by the fixture, which googletest makes anew for each test, so the zone is set before a
    // test body starts and lasts until it ends.
    testing::scopedZone utc_{"UTC"};
};

// One closed span of 5400 seconds (09:00 to 10:30) in the history and one still open in "Current",
// of 930.5 seconds (10:30 to 10:45:30.5). The half second shows which outputs keep fractions, and
// the empty application shows how a span without one is listed.
const std::string twoSpans =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
    R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"}],)"
    R"("Current":{"Start":"2025-03-05T10:30:00Z","End":"2025-03-05T10:45:30.5Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"},)"
    R"("SessionStart":"2025-03-05T09:00:00Z","NextTaskID":1})"
    "\n";

// Exit code 2 is for arguments the command cannot accept, as against 1 for a history it cannot
// use. The history here is a good one, so only the arguments can be the cause of a failure.
TEST_F(Companion, BadArgumentsPrintUsageAndExitTwo) {
    const std::string path = historyWith(twoSpans);
    // Some rows fail in a less obvious way: in `report PATH` the path stands where the view
    // belongs, in `export --period PATH` it is taken as the period, and `repair PATH` lacks its
    // output. A range needs `--from`, excludes `--period` and `--offset`, takes real calendar
    // dates in order, and is refused from 1900 to 2025 even so.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", path},
        {"check", path, path},
        {"report", path},
        {"report", "minutes", path},
        {"report", "hours", "--period", "year", path},
        {"report", "hours", "--offset", "x", path},
        {"report", "hours", "--at", "yesterday", path},
        {"export", "--period", path},
        {"html", "--period", "year", path},
        {"html", path, path},
        {"report", "hours", "--to", "2025-03-01", path},
        {"report", "hours", "--from", "2025-03-01", "--to", "2025-03-02", "--period", "week", path},
        {"report", "hours", "--from", "2025-03-01", "--to", "2025-03-02", "--offset", "-1", path},
        {"report", "hours", "--from", "2025-02-30", "--to", "2025-03-02", path},
        {"report", "hours", "--from", "2025-13-01", "--to", "2025-03-02", path},
        {"report", "hours", "--from", "2025-03-02", "--to", "2025-03-01", path},
        {"report", "hours", "--from", "1900-01-01", "--to", "2025-03-01", path},
        {"report", "hours", "--format", "xml", path},
        {"export", "--format", "json", path},
        {"repair", path},
        {"check", "--verbose", path},
    };
    for (const auto& args : cases) {
        // The arguments joined by spaces become the trace, since the rows have no label of their
        // own to tell a failing one by.
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err.text.find("--help"), std::string::npos) << "points to the help: " << err.text;
        EXPECT_TRUE(out.text.empty());
        // Every error begins the same way, and the parser's own wording never reaches the user.
        const std::string command = !args.empty() && args[0] != "frobnicate" ? args[0] : "";
        // `rfind` with position 0 can match at the very start alone, so a result of 0 means
        // "begins with". A bad `check` begins "lumbrel check: "; with no command, or with one that
        // does not exist, there is no command to name and the line begins "lumbrel: ".
        EXPECT_EQ(err.text.rfind(command.empty() ? "lumbrel: " : "lumbrel " + command + ": ", 0), 0u) << err.text;
        for (const char* raw : {"is required", "Could not convert", "not in {", "was not expected",
                                "Run with --help", "required TEXT missing", "subcommand"}) {
            // The phrases are matched whole: the message has to contain "--help", as checked
            // above, yet not the sentence "Run with --help".
            EXPECT_EQ(err.text.find(raw), std::string::npos) << raw << " in " << err.text;
        }
    }
}

// The open span counts as a span like the others: one in "History" and one in "Current" make the 2
// that `check` prints.
TEST_F(Companion, CheckSummarisesAndNormalizeClosesTheOpenSpan) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"check", path}), 0) << err.text;
    EXPECT_EQ(out.text, "1 tasks, 2 spans, first day 2025-03-05, last day 2025-03-05\n");

    ASSERT_EQ(run({"normalize", path}), 0) << err.text;
    // Normalizing appends the open span to the history with the End it had, sets "Current" to null
    // and resets "SessionStart" to the zero time. The fraction in 10:45:30.5 has to survive, and
    // the output ends in one newline.
    EXPECT_EQ(out.text,
              R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
              R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
              R"({"Start":"2025-03-05T10:30:00Z","End":"2025-03-05T10:45:30.5Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"}],)"
              R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
              "\n");
    // The comparison is of the whole text, so even a rewrite with the same meaning but other
    // spacing would fail here.
    EXPECT_EQ(readAll(path), twoSpans) << "the companion never writes the history";
}

// With `--out` the command writes the file itself instead of leaving it to the shell, so input and
// output may be the same path. The steps build on each other: the first one changes `path`, and
// the later ones read it in its changed form.
TEST_F(Companion, NormalizeOutReplacesAFileOnlyOnceTheHistoryHasBeenReadWhole) {
    const std::string normalized =
        R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
        R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:30:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
        R"({"Start":"2025-03-05T10:30:00Z","End":"2025-03-05T10:45:30.5Z","TaskID":1,"TaskName":"Inbox","App":"","Kind":"Idle"}],)"
        R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
        "\n";
    const std::string path = historyWith(twoSpans);

    // The input itself: what `normalize H > H` loses, --out keeps.
    ASSERT_EQ(run({"normalize", "--out", path, path}), 0) << err.text;
    // With `--out` the history goes to the file alone; standard output stays empty, so a script
    // sees no stray text.
    EXPECT_TRUE(out.text.empty() && err.text.empty()) << out.text << err.text;
    // From here on `path` holds the normalized text, no longer `twoSpans`. The next run therefore
    // also shows that normalizing a normalized history gives the same bytes.
    EXPECT_EQ(readAll(path), normalized);

    // Another file, there or not yet.
    const std::string other = pathOf("normalized.json");
    // Shorter, unrelated content: the check after the run would show any of it that was left in
    // the file.
    testing::writeFile(other, "older");
    // The option stands after the history here and before it in the run above; both orders have to
    // work.
    ASSERT_EQ(run({"normalize", path, "--out", other}), 0) << err.text;
    EXPECT_EQ(readAll(other), normalized);

    // A history that does not load writes nothing; a file that cannot be written leaves the input.
    const std::string damaged = pathOf("damaged.json");
    testing::writeFile(damaged, "{\"Version\":1,\"Tasks\":[");
    // Input and output are the same damaged file, the case in which opening the output too early
    // would destroy the only copy. The next check finds its bytes as they were.
    EXPECT_EQ(run({"normalize", "--out", damaged, damaged}), 1);
    EXPECT_EQ(readAll(damaged), "{\"Version\":1,\"Tasks\":[");
    // `damaged.json` is a file, so no path below it can be created, whatever rights the user
    // running the tests has. That makes the write fail without any change of permissions.
    const std::string nowhere = pathOf("damaged.json/normalized.json");
    EXPECT_EQ(run({"normalize", "--out", nowhere, path}), 1);
    EXPECT_EQ(err.text.rfind("lumbrel normalize: could not write " + nowhere + ": ", 0), 0u) << err.text;
    EXPECT_EQ(readAll(path), normalized);
    // The sweep comes after two successful writes and two failed runs, so it covers both ways out
    // of the command. It looks at the top level of the test's folder, where the outputs were
    // written.
    for (const auto& file : std::filesystem::directory_iterator(testing::fsPath(pathOf("")))) {
        EXPECT_FALSE(file.path().filename().string().ends_with(".tmp")) << "left behind: " << file.path();
    }

    ASSERT_EQ(run({"normalize", "--help"}), 0);
    EXPECT_NE(out.text.find("--out FILE"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("'lumbrel normalize H > H'): the shell empties H"), std::string::npos) << out.text;
}

// The damaged text is 22 bytes long and stops after the opening bracket of the tasks. The parser
// notices at the end of the text, one past the last byte, hence "column 23" in the message.
TEST_F(Companion, DamagedHistoryExitsOneWithTheLoadError) {
    const std::string damaged = "{\"Version\":1,\"Tasks\":[";
    const std::string path = historyWith(damaged);
    for (const std::string verb : {"check", "normalize"}) {
        EXPECT_EQ(run({verb, path}), 1);
        EXPECT_EQ(err.text, "lumbrel " + verb + ": " + path + " is damaged (at line 1, column 23). Run 'lumbrel repair " +
                                path + " recovered.json' to rescue what it holds.\n");
        EXPECT_TRUE(out.text.empty());
    }
    // Only the exit code is checked for `report`; the wording was compared in full for the two
    // commands above.
    EXPECT_EQ(run({"report", "hours", path}), 1);
    EXPECT_EQ(readAll(path), damaged);

    // This replaces the damaged file under the same name. The text is sound JSON with another
    // version number, so the message must not call it damaged or propose `repair`, which refuses
    // other versions too.
    const std::string future = historyWith("{\"Version\":2}\n");
    EXPECT_EQ(run({"check", future}), 1);
    EXPECT_EQ(err.text, "lumbrel check: " + future +
                            " was written by another version of the tracker, which this lumbrel cannot read. Use the "
                            "lumbrel that came with that tracker.\n");
}

// `--at` picks the instant, `--period` the calendar unit around it and `--offset` how many units
// to move. Without `--period` the unit is a day, and without `--at` the instant is the fixed
// clock's.
TEST_F(Companion, ReportAndExportUseTheChosenPeriodAndInstant) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"report", "apps", "--period", "week", "--at", "2025-03-07T08:00:00Z", path}), 0) << err.text;
    // Friday March 7 lies in the week from Monday March 3 to Sunday March 9. Idle time of 930.5
    // seconds prints as 00:15:30, the half second dropped, and the idle span, which has no
    // application, adds no row to the list.
    EXPECT_EQ(out.text,
              "Mar 3, 2025 \u2013 Mar 9, 2025\n"
              "ACTIVE  01:30:00       IDLE  00:15:30\n"
              "\n"
              "Foreground application time\n"
              "01:30:00    mail\n");

    // The fixed clock stands on March 5, so one day back is March 4, and a single day is headed
    // with the same date twice.
    ASSERT_EQ(run({"report", "hours", "--offset", "-1", path}), 0) << err.text;
    EXPECT_NE(out.text.find("Mar 4, 2025 \u2013 Mar 4, 2025\n"), std::string::npos) << out.text;

    ASSERT_EQ(run({"export", "--at", "2025-03-05T23:00:00Z", path}), 0) << err.text;
    // The End column drops the fraction (10:45:30Z) while Seconds keeps it to three places
    // (930.500), so Seconds cannot be recomputed exactly from the two times. The open span is
    // exported like a closed one, and an empty application leaves an empty field.
    EXPECT_EQ(out.text,
              "Start,End,Seconds,Task,Application,Status\n"
              "2025-03-05T09:00:00Z,2025-03-05T10:30:00Z,5400.000,Inbox,mail,Active\n"
              "2025-03-05T10:30:00Z,2025-03-05T10:45:30Z,930.500,Inbox,,Idle\n");
}

// The page is compared through a few fixed marks, the doctype, the heading and the active total,
// and then as a whole against a second page of the same days.
TEST_F(Companion, HtmlWritesThePageOfTheChosenPeriod) {
    const std::string path = historyWith(twoSpans);
    ASSERT_EQ(run({"html", "--period", "week", "--at", "2025-03-07T08:00:00Z", path}), 0) << err.text;
    EXPECT_EQ(out.text.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(out.text.find("Mar 3, 2025 \u2013 Mar 9, 2025"), std::string::npos);
    EXPECT_NE(out.text.find("id=\"total-k-active\">01:30:00<"), std::string::npos);
    EXPECT_TRUE(err.text.empty());
    // A copy, because the next run clears `out.text`.
    const std::string week = out.text;
    // `--at` is given the same in both runs; the pages are compared byte for byte, so the instant
    // must not be what makes them differ.
    ASSERT_EQ(run({"html", "--from", "2025-03-03", "--to", "2025-03-09", "--at", "2025-03-07T08:00:00Z", path}), 0)
        << err.text;
    EXPECT_EQ(out.text, week) << "a range of the same days draws the same page";

    // With a history that does not load, not even the beginning of a page may be printed: a
    // redirected output would otherwise hold half a document.
    EXPECT_EQ(run({"html", historyWith("{\"Version\":1,\"Tasks\":[")}), 1);
    EXPECT_TRUE(out.text.empty());
}

TEST_F(Companion, HelpAndVersionPrintToStandardOutput) {
    ASSERT_EQ(run({"--help"}), 0) << err.text;
    for (const std::string command : {"check", "normalize", "report", "export", "html", "repair"}) {
        // The leading newline and two spaces tie the match to the start of an indented line, so a
        // command mentioned in running text does not count as listed.
        EXPECT_NE(out.text.find("\n  " + command + " "), std::string::npos) << "lists " << command;
    }
    // Brackets mark what may be left out. `repair` has none around its two files: it needs both
    // the damaged history and the output, while the others can fall back on the tracker's own
    // history.
    const std::vector<std::pair<std::string, std::string>> commands = {
        {"check", "Usage: lumbrel check [OPTIONS] [HISTORY]"},
        {"normalize", "Usage: lumbrel normalize [OPTIONS] [HISTORY]"},
        {"report", "Usage: lumbrel report [OPTIONS] VIEW [HISTORY]"},
        {"export", "Usage: lumbrel export [OPTIONS] [HISTORY]"},
        {"html", "Usage: lumbrel html [OPTIONS] [HISTORY]"},
        {"repair", "Usage: lumbrel repair [OPTIONS] DAMAGED OUT"},
    };
    for (const auto& [command, usage] : commands) {
        SCOPED_TRACE(command);
        ASSERT_EQ(run({command, "--help"}), 0) << err.text;
        EXPECT_NE(out.text.find(usage), std::string::npos) << out.text;
        EXPECT_TRUE(err.text.empty());
        // The help ends with the command's exit codes.
        const std::size_t last = out.text.rfind('\n', out.text.size() - 2);
        // `last` is the newline before the final line: the search starts at size - 2 to step over
        // the newline that ends the text. The 22 characters compared are exactly the length of
        // "Exit codes: 0 done, 1 ".
        EXPECT_EQ(out.text.substr(last + 1, 22), "Exit codes: 0 done, 1 ") << out.text;
        EXPECT_TRUE(out.text.ends_with(", 2 bad arguments.\n")) << out.text;
    }
    // `out` still holds the help of the last command in the list, `repair`, so the order of that
    // list matters: `--force` is looked for there.
    EXPECT_NE(out.text.find("--force"), std::string::npos);

    ASSERT_EQ(run({"--version"}), 0);
    // "lumbrel " and the newline take 9 characters, so a size above 10 asks for at least two
    // characters of version between them. The version itself is not fixed here.
    EXPECT_TRUE(out.text.starts_with("lumbrel ") && out.text.ends_with("\n") && out.text.size() > 10) << out.text;
}

// A mistyped path is the user's error, but the arguments are well formed, so the exit code is 1
// and not 2.
TEST_F(Companion, APathThatNamesNoFileIsAnErrorAndCreatesNothing) {
    const std::string missing = pathOf("histroy.json");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check", missing}, {"normalize", missing}, {"report", "hours", missing}, {"export", missing},
             {"repair", missing, pathOf("out.json")}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(run(args), 1);
        EXPECT_NE(err.text.find("no file at " + missing), std::string::npos) << err.text;
        EXPECT_TRUE(out.text.empty());
    }
    // Looked at after all the commands have run: neither the missing input nor the output named
    // for `repair` may have come into being.
    EXPECT_FALSE(exists(missing));
    EXPECT_FALSE(exists(pathOf("out.json")));
}

// A history that cannot be read: the message names the command and the file, says what is wrong
// in words about files, and what to do.
TEST_F(Companion, UnreadableHistoriesSayWhatIsWrongAndWhatToDo) {
    // An empty file gets its own message instead of "damaged at column 1", and no advice to run
    // `repair`, since there is nothing in it to rescue.
    const std::string empty = historyWith("");
    const std::string folder = pathOf("a folder");
    std::filesystem::create_directories(testing::fsPath(folder));
    // The message suggests a file inside the folder, joined with the separator the path already
    // uses. The expected text picks it the same way, so the test holds for both styles of path.
    const std::string inFolder = folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + "history.json";
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {"an empty file", {"check", empty},
         "lumbrel check: " + empty + " is empty: it holds no history. Check the name, or put a copy of the history "
         "(a backup) in its place.\n"},
        {"a folder", {"report", "hours", folder},
         "lumbrel report: " + folder + " is a folder, not a history file. Name the file itself, such as " + inFolder +
             ".\n"},
        {"a folder to repair", {"repair", folder, pathOf("out.json")},
         "lumbrel repair: " + folder + " is a folder, not a history file. Name the file itself, such as " + inFolder +
             ".\n"},
    };
    // The messages are compared in full, so a change of wording in the program has to be made in
    // the table as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run(c.args), 1);
        EXPECT_EQ(err.text, c.said);
        EXPECT_TRUE(out.text.empty());
    }
    EXPECT_FALSE(exists(pathOf("out.json")));
}

// What the system answers to a read without the rights for it.
error accessDeniedError() {
#ifdef _WIN32
    // The error carries the system's number as well as its text, in the form each platform gives
    // it; the failing disk in the test below has text alone.
    return error{"read history.json: Access is denied.", 5};  // ERROR_ACCESS_DENIED
#else
    return error{"read history.json: Permission denied", EACCES};
#endif
}

// Calls `loadFailure` directly with errors made up for the purpose. Taking away rights to a real
// file would depend on the platform and on the user who runs the tests.
TEST(LoadFailure, AFileWithoutRightsAndOtherFailuresSayWhatToDo) {
    // Nothing is read from this path. It has backslashes on every platform, so the folder case
    // also shows that the suggested name follows the path's own separator and not the machine's.
    const std::string path = "C:\\Users\\Ann\\history.json";
    // Each row pairs an error and what is known of the path with the message. Being a folder
    // outweighs the system's answer: the same denied access gives another text once `folder` is
    // true. An error that begins "reading history: " is told as damage, without that beginning and
    // with the advice to repair; "read ...: I/O error" is told as a failure to read.
    const labelledCase<std::pair<error, pathFacts>, std::string> cases[] = {
        {"no rights", {accessDeniedError(), {}},
         "lumbrel html: " + path + " may not be read: this user has no rights to it. Ask its owner for them, or copy "
         "it into a folder of your own and name the copy.\n"},
        {"a folder, whatever the system said", {accessDeniedError(), {.folder = true}},
         "lumbrel html: " + path + " is a folder, not a history file. Name the file itself, such as " + path +
             "\\history.json.\n"},
        {"the history's own check", {error{"reading history: span 3: End is before Start"}, {}},
         "lumbrel html: " + path + " is damaged (span 3: End is before Start). Run 'lumbrel repair " + path +
             " recovered.json' to rescue what it holds.\n"},
        {"a failing disk", {error{"read " + path + ": I/O error"}, {}},
         "lumbrel html: " + path + " could not be read (read " + path + ": I/O error). Check the file and try again.\n"},
    };
    expectEach(cases, [&](const auto& c) { return loadFailure("html", path, c.first, c.second); });
}

#ifdef _WIN32
void setVariable(const char* name, const std::string& value) {
    // `_putenv_s` removes the variable when the value is empty, which matches the branch for the
    // other platforms below.
    _putenv_s(name, value.c_str());
}
#else
void setVariable(const char* name, const std::string& value) {
    // An empty value means "not set" here. `setenv` with an empty string would leave the variable
    // in place, so the empty case needs `unsetenv`.
    if (value.empty()) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value.c_str(), 1);
    }
}
#endif

// LOCALAPPDATA and AppData as the test sets them, and as they were afterwards.
class scopedAppData {
public:
    // Both old values are saved before either variable is changed. The two are always set
    // together, so a value from the machine running the tests cannot decide which history is
    // found.
    scopedAppData(const std::string& local, const std::string& roaming) {
        for (const char* name : {"LOCALAPPDATA", "AppData"}) {
            // Copied into a string at once, since the pointer from `getenv` may stop being valid
            // when the environment changes. A variable that is not set is kept as empty, which
            // `setVariable` turns back into not set.
            const char* old = std::getenv(name);
            previous_.emplace_back(name, old ? old : "");
        }
        setVariable("LOCALAPPDATA", local);
        setVariable("AppData", roaming);
    }
    // Puts the old values back even when a failed ASSERT leaves the test early.
    ~scopedAppData() {
        for (const auto& [name, value] : previous_) {
            setVariable(name, value);
        }
    }
    // A copy would put the old values back a second time, at the end of its own life, perhaps over
    // values set in the meantime.
    scopedAppData(const scopedAppData&) = delete;
    scopedAppData& operator=(const scopedAppData&) = delete;

private:
    // The names are string literals, which outlive the object, so bare pointers are enough; the
    // values are owned copies.
    std::vector<std::pair<const char*, std::string>> previous_;
};

// Where the history argument is left out, the path comes from the environment. Each block sets the
// two variables for itself and restores them at its closing brace, so the blocks do not depend on
// one another.
TEST_F(Companion, HistoryLeftOutIsTheTrackersOwn) {
    const std::string base = pathOf("AppData Local");
    std::filesystem::create_directories(testing::fsPath(base + "/Mirt/Orvane Lumbrel"));
    testing::writeFile(base + "/Mirt/Orvane Lumbrel/history.json", twoSpans);
    {
        const scopedAppData appData(base, "");
        EXPECT_EQ(run({"check"}), 0) << err.text;
        EXPECT_EQ(out.text, "1 tasks, 2 spans, first day 2025-03-05, last day 2025-03-05\n");
        EXPECT_EQ(run({"report", "hours", "--period", "week"}), 0) << err.text;
        EXPECT_NE(out.text.find("Active time by day"), std::string::npos);
    }
    {
        const scopedAppData appData("", base);  // AppData when LOCALAPPDATA is not set, as the tracker does
        EXPECT_EQ(run({"export"}), 0) << err.text;
        EXPECT_NE(out.text.find("Inbox"), std::string::npos);
    }
    {
        // A user who never ran the tracker.
        const scopedAppData appData(pathOf("nobody"), "");
        // The variable leads to a folder that does not exist. A path could be formed, so this is a
        // missing file and exit code 1, with a hint that nothing has been saved yet.
        EXPECT_EQ(run({"html"}), 1);
        EXPECT_EQ(err.text.rfind("lumbrel html: no file at ", 0), 0u) << err.text;
        EXPECT_NE(err.text.find("the tracker has saved no history for this user yet"), std::string::npos) << err.text;
    }
    {
        const scopedAppData appData("", "");
        // With neither variable set no path can be formed at all. The history then has to be
        // named, which makes it an error of the arguments: 2, where a missing file gives 1.
        EXPECT_EQ(run({"check"}), 2);
        EXPECT_EQ(err.text.rfind("lumbrel check: name the history file", 0), 0u) << err.text;
    }
}

TEST_F(Companion, AtTakesADateAloneAndFromRunsUntilToday) {
    const std::string path = historyWith(twoSpans);
    // Now (the fixed clock) is Wed 2025-03-05 12:00 UTC.
    //   Mon 03   Tue 04   Wed 05 [Inbox 09:00-10:30 Active, 10:30-10:45:30 Idle]   Thu 06
    const struct {
        const char* label;
        std::vector<std::string> args;
        // Split at blanks below, so no argument in it may contain one. The path is added
        // separately, since the test's folder may have a blank in its name.
        std::string same;  // the arguments that must give the same report
    } cases[] = {
        {"a date alone stands for the end of that day", {"--period", "week", "--at", "2025-03-05"},
         "--period week --at 2025-03-05T23:59:59.999999999Z"},
        {"--from alone runs until today", {"--from", "2025-03-03"}, "--from 2025-03-03 --to 2025-03-05"},
        {"--from alone with --at runs until that day", {"--from", "2025-03-03", "--at", "2025-03-04"},
         "--from 2025-03-03 --to 2025-03-04 --at 2025-03-04T23:59:59.999999999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"report", "hours"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path);
        ASSERT_EQ(run(args), 0) << err.text;
        // Kept before the second run clears the output. The two forms are compared with each other
        // and not with a fixed text, so this test does not depend on the report's layout.
        const std::string report = out.text;
        std::vector<std::string> same = {"report", "hours"};
        std::istringstream words(c.same);
        for (std::string word; words >> word;) {
            same.push_back(word);
        }
        same.push_back(path);
        ASSERT_EQ(run(same), 0) << err.text;
        EXPECT_EQ(report, out.text);
    }
    // With `--from` alone the range would run from March 6 back to March 5, the clock's today. It
    // is refused like a reversed range, and the message names today, a date the user did not type.
    EXPECT_EQ(run({"report", "hours", "--from", "2025-03-06", path}), 2) << "today is before the range";
    EXPECT_EQ(err.text.rfind("lumbrel report: today, 2025-03-05, is before --from 2025-03-06", 0), 0u) << err.text;
}

// Two weeks: Inbox spans on Monday March 3 and across midnight into Tuesday March 11.
const std::string twoWeeks =
    R"({"Version":1,"Tasks":[{"ID":1,"Name":"Inbox","Weekly":false}],"History":[)"
    R"({"Start":"2025-03-03T09:00:00Z","End":"2025-03-03T10:00:00Z","TaskID":1,"TaskName":"Inbox","App":"mail","Kind":"Active"},)"
    R"({"Start":"2025-03-10T23:00:00Z","End":"2025-03-11T01:00:00.5Z","TaskID":0,"TaskName":"","App":"=cmd","Kind":"Active"},)"
    R"({"Start":"2025-03-11T01:00:00.5Z","End":"2025-03-11T01:10:00Z","TaskID":0,"TaskName":"","App":"","Kind":"Idle"}],)"
    R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":1})"
    "\n";

TEST_F(Companion, ARangeOfDatesReportsLikeAPeriodOfTheSameDays) {
    const std::string path = historyWith(twoWeeks);
    // The week before March 12 is Monday March 3 to Sunday March 9.
    for (const std::string view : {"hours", "apps", "activity"}) {
        SCOPED_TRACE(view);
        // March 12 is a Wednesday; its week begins on Monday March 10, and an offset of -1 moves
        // to March 3 to 9. The range in the next run names those days, both ends included.
        ASSERT_EQ(run({"report", view, "--period", "week", "--offset", "-1", "--at", "2025-03-12T08:00:00Z", path}), 0);
        const std::string week = out.text;
        ASSERT_EQ(run({"report", view, "--from", "2025-03-03", "--to", "2025-03-09", "--at", "2025-03-12T08:00:00Z", path}), 0)
            << err.text;
        EXPECT_EQ(out.text, week);
    }

    // A range across two weeks, cut off by "now": days that have not begun get no row.
    ASSERT_EQ(run({"report", "hours", "--from", "2025-03-09", "--to", "2025-03-20", "--at", "2025-03-11T12:00:00Z", path}), 0);
    // The span from March 10 23:00 to March 11 01:00:00.5 is split at midnight into 3600 and
    // 3600.5 seconds, one hour in each row. Idle time of 599.5 seconds prints as 00:09:59. The
    // heading keeps the full range to March 20, though the rows stop at March 11. Spans with no
    // task are listed as "General tracking".
    EXPECT_EQ(out.text,
              "Mar 9, 2025 \u2013 Mar 20, 2025\n"
              "ACTIVE  02:00:00       IDLE  00:09:59\n"
              "\n"
              "Active time by day\n"
              "Sun Mar 09     00:00:00   \n"
              "Mon Mar 10     01:00:00   \u2588\u2588\u2588\u2588\n"
              "Tue Mar 11     01:00:00   \u2588\u2588\u2588\u2588\n"
              "\n"
              "Active time by task\n"
              "02:00:00    General tracking\n");

    // One day: --from and --to the same date.
    ASSERT_EQ(run({"export", "--from", "2025-03-03", "--to", "2025-03-03", path}), 0) << err.text;
    // The end date is included: the same date twice covers that whole day, not an empty range.
    EXPECT_EQ(out.text,
              "Start,End,Seconds,Task,Application,Status\n"
              "2025-03-03T09:00:00Z,2025-03-03T10:00:00Z,3600.000,Inbox,mail,Active\n");
}

TEST_F(Companion, ARangeKeepsLocalMidnightsAcrossADaylightSavingChange) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    // Takes the place of the fixture's UTC for this test, so midnights and printed offsets are
    // those of Berlin.
    const testing::scopedZone berlin(testing::berlin);
    // Sunday March 30, 2025 has 23 hours in Berlin; the span fills 22 of them.
    const std::string path = historyWith(
        R"({"Version":1,"Tasks":null,"History":[{"Start":"2025-03-30T00:30:00+01:00","End":"2025-03-30T23:30:00+02:00",)"
        R"("TaskID":0,"TaskName":"","App":"","Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})"
        "\n");
    // The span starts at 23:30 UTC on March 29 and ends at 21:30 UTC on March 30, which is 22
    // hours or 79200 seconds, though its clock times look 23 hours apart.
    ASSERT_EQ(run({"report", "hours", "--from", "2025-03-29", "--to", "2025-03-30", "--at", "2025-04-01T00:00:00Z",
                   "--format", "json", path}),
              0)
        << err.text;
    const auto report = nlohmann::json::parse(out.text);
    // The two ends carry different offsets, +01:00 and +02:00, because the clocks change in
    // between. Counting the days as 24 hours each would put the end at 01:00 on March 31 instead
    // of midnight.
    EXPECT_EQ(report["start"], "2025-03-29T00:00:00+01:00");
    EXPECT_EQ(report["end"], "2025-03-31T00:00:00+02:00");
    // The whole span belongs to March 30: it starts half an hour after local midnight. Days
    // reckoned in UTC would move its first half hour to March 29.
    EXPECT_EQ(report["days"], nlohmann::json::parse(R"([
        {"date":"2025-03-29","activeSeconds":0.0,"idleSeconds":0.0},
        {"date":"2025-03-30","activeSeconds":79200.0,"idleSeconds":0.0}])"));
}

// These names and value types are what other programs read, so each view is compared as parsed
// JSON: spacing and key order are free, but a renamed field fails.
TEST_F(Companion, JsonReportsCarryTheDocumentedFields) {
    const std::string path = historyWith(twoWeeks);
    const std::vector<std::string> range = {"--from", "2025-03-10", "--to",  "2025-03-11", "--at",
                                            "2025-03-12T00:00:00Z", "--format", "json", path};
    // Uses EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one. If the run fails and prints no JSON, `parse` throws and the test fails there.
    auto runView = [&](const std::string& view) {
        std::vector<std::string> args = {"report", view};
        args.insert(args.end(), range.begin(), range.end());
        EXPECT_EQ(run(args), 0) << err.text;
        return nlohmann::json::parse(out.text);
    };

    const auto hours = runView("hours");
    EXPECT_EQ(hours["view"], "hours");
    EXPECT_EQ(hours["start"], "2025-03-10T00:00:00Z");
    // The end is exclusive: the midnight after the `--to` date, so March 11 as the last day gives
    // March 12.
    EXPECT_EQ(hours["end"], "2025-03-12T00:00:00Z");
    // JSON keeps the fractions that the text report drops: 7200.5 seconds here, 02:00:00 there.
    EXPECT_EQ(hours["activeSeconds"], 7200.5);
    EXPECT_EQ(hours["idleSeconds"], 599.5);
    // The span across midnight is divided between its two days, 3600 and 3600.5, and the parts add
    // up to the total of 7200.5.
    EXPECT_EQ(hours["days"], nlohmann::json::parse(R"([
        {"date":"2025-03-10","activeSeconds":3600.0,"idleSeconds":0.0},
        {"date":"2025-03-11","activeSeconds":3600.5,"idleSeconds":599.5}])"));
    EXPECT_EQ(hours["tasks"], nlohmann::json::parse(R"([{"name":"General tracking","activeSeconds":7200.5}])"));

    const auto apps = runView("apps");
    // The name stands as it was recorded. The apostrophe that CSV puts before a leading "=" is for
    // spreadsheets and must not appear in JSON.
    EXPECT_EQ(apps["apps"], nlohmann::json::parse(R"([{"name":"=cmd","activeSeconds":7200.5}])"));

    const auto activity = runView("activity");
    // The newest span comes first. Unlike the daily totals, a span across midnight stays in one
    // piece, with its own start and end.
    EXPECT_EQ(activity["spans"], nlohmann::json::parse(R"([
        {"start":"2025-03-11T01:00:00.5Z","end":"2025-03-11T01:10:00Z","seconds":599.5,"kind":"Idle","taskId":0,"task":"General tracking","app":""},
        {"start":"2025-03-10T23:00:00Z","end":"2025-03-11T01:00:00.5Z","seconds":7200.5,"kind":"Active","taskId":0,"task":"General tracking","app":"=cmd"}])"));
}

TEST_F(Companion, JsonAndCsvCarryAwkwardNamesIntact) {
    // Characters that are special in one of the output formats: a closing script tag, quotes, a
    // backslash, a tab, a letter outside ASCII, the line separator U+2028, and a comma followed by
    // "=".
    const std::string name = "</script> \"q\" \\ tab\t \u00e9 \u2028,=SUM(A1)";
    std::string escaped;
    // The name is escaped by the program's own writer so that it can be set into the JSON of the
    // history below.
    appendJsonString(escaped, name);
    const std::string path = historyWith(
        R"({"Version":1,"Tasks":null,"History":[{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:30:00Z","TaskID":3,"TaskName":)" +
        escaped + R"(,"App":)" + escaped + R"(,"Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":3})" + "\n");

    ASSERT_EQ(run({"report", "apps", "--format", "json", "--at", "2025-03-05T12:00:00Z", path}), 0) << err.text;
    // Parsing undoes the escaping, so this checks that the name survives the way in and out,
    // whichever escapes the report chooses.
    EXPECT_EQ(nlohmann::json::parse(out.text)["apps"][0]["name"], name);

    // In CSV the field is quoted because of its comma and quotes, and each inner quote is doubled.
    // The "=" stands in the middle, not at the start, so no apostrophe is added.
    const std::string quoted = "\"" + std::string("</script> \"\"q\"\" \\ tab\t \u00e9 \u2028,=SUM(A1)") + "\"";
    ASSERT_EQ(run({"report", "hours", "--format", "csv", "--at", "2025-03-05T12:00:00Z", path}), 0) << err.text;
    // The hours view puts days and tasks in one table, told apart by the Section column. Quoting
    // is decided for each field: the date stays bare beside the quoted name.
    EXPECT_EQ(out.text, "Section,Name,Seconds\nDay,2025-03-05,1800.000\nTask," + quoted + ",1800.000\n");
    ASSERT_EQ(run({"report", "apps", "--format", "csv", "--at", "2025-03-05T12:00:00Z", path}), 0);
    EXPECT_EQ(out.text, "Application,Seconds\n" + quoted + ",1800.000\n");
    ASSERT_EQ(run({"report", "activity", "--format", "csv", "--at", "2025-03-05T12:00:00Z", path}), 0);
    EXPECT_EQ(out.text, "Start,End,Seconds,Task,Application,Status\n2025-03-05T09:00:00Z,2025-03-05T09:30:00Z,1800.000," +
                            quoted + "," + quoted + ",Active\n");

    ASSERT_EQ(run({"report", "apps", "--format", "csv", "--from", "2025-03-10", "--to", "2025-03-11", historyWith(twoWeeks)}), 0);
    // "=cmd" starts with "=", so an apostrophe goes before it and a spreadsheet shows the text
    // instead of computing it. With no comma or quote inside, the field is not quoted.
    EXPECT_EQ(out.text, "Application,Seconds\n'=cmd,7200.500\n") << "a formula is read as text";
}

TEST_F(Companion, EveryCsvTextFieldOfAHostileHistoryIsGuarded) {
    // A kind no tracker writes, a name led by a tab and an application led by a carriage return.
    const std::string path = historyWith(
        R"({"Version":1,"Tasks":null,"History":[{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:30:00Z","TaskID":0,)"
        R"j("TaskName":"\t=1+1","App":"\r@SUM(1)","Kind":"=HYPERLINK(\"http://x.test\")"}],)j"
        R"("Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0})" "\n");
    // A leading tab or carriage return gets an apostrophe, and so does the "=" or "@" right behind
    // it, where a reader that skips the blank would begin: tab, "=1+1" becomes apostrophe, tab,
    // apostrophe, "=1+1". Status is guarded like the names, since the file may hold any text as a
    // kind.
    const std::string record = "2025-03-05T09:00:00Z,2025-03-05T09:30:00Z,1800.000,\"'\t'=1+1\",\"'\r'@SUM(1)\",\"'=HYPERLINK(\"\"http://x.test\"\")\"\n";
    ASSERT_EQ(run({"export", "--at", "2025-03-05T12:00:00Z", path}), 0) << err.text;
    EXPECT_EQ(out.text, "Start,End,Seconds,Task,Application,Status\n" + record);
    ASSERT_EQ(run({"report", "activity", "--format", "csv", "--at", "2025-03-05T12:00:00Z", path}), 0) << err.text;
    // The activity view and `export` have to write the same record, so neither way out of the
    // program may skip the guarding.
    EXPECT_EQ(out.text, "Start,End,Seconds,Task,Application,Status\n" + record);
}

// Cuts the history after each possible number of bytes and compares what is rescued with the
// number of records that end before the cut.
TEST_F(Companion, RepairWritesEveryCompleteRecordBeforeACut) {
    const std::string damaged = pathOf("damaged.json");
    const std::string repaired = pathOf("repaired.json");
    // Records end at these bytes of twoWeeks: the task, then the three spans.
    std::vector<std::size_t> recordEnds;
    for (std::size_t at = twoWeeks.find('}'); at != std::string::npos; at = twoWeeks.find('}', at + 1)) {
        // Each "}" ends a record except the last, which closes the whole document: it sits at size
        // - 2, before the newline, and the condition leaves it out. The search relies on no name
        // in `twoWeeks` containing a brace.
        if (at + 1 < twoWeeks.size() - 2) recordEnds.push_back(at + 1);
    }
    // Protects the loop below from a changed `twoWeeks`: one task and three spans are expected,
    // and a wrong count here would make the comparisons meaningless.
    ASSERT_EQ(recordEnds.size(), 4u);
    for (std::size_t cut = 0; cut < twoWeeks.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        testing::writeFile(damaged, std::string_view(twoWeeks).substr(0, cut));
        // `repair` refuses an output that exists unless forced, so the file of the previous cut
        // has to go first.
        std::filesystem::remove(testing::fsPath(repaired));
        // A record whose closing brace is the last byte kept counts as complete, hence `<=`.
        const std::size_t complete = std::count_if(recordEnds.begin(), recordEnds.end(), [&](std::size_t end) { return end <= cut; });
        const int code = run({"repair", damaged, repaired});
        if (complete == 0) {
            EXPECT_EQ(code, 1);
            EXPECT_FALSE(exists(repaired)) << "nothing recovered, nothing written";
            continue;
        }
        ASSERT_EQ(code, 0) << err.text;
        EXPECT_EQ(readAll(damaged), twoWeeks.substr(0, cut)) << "the damaged file is only read";
        ASSERT_EQ(run({"check", repaired}), 0) << err.text;
        const ledger l = load(repaired).value();
        // Tasks and spans are counted together because the records end in file order: a cut that
        // keeps two records has kept the task and the first span.
        EXPECT_EQ(l.Tasks.size() + l.History.size(), complete);
    }
}

TEST_F(Companion, RepairCopiesAHistoryThatLoadsByteForByte) {
    // Not as the tracker writes it (spaces, keys in another case, an open span): kept anyway.
    const std::string loads =
        " {\"version\": 1, \"tasks\": [], \"History\": [ {\"start\": \"2025-03-05T09:00:00.000Z\", \"End\": "
        "\"2025-03-05T10:00:00+00:00\", \"Kind\": \"Active\"} ],\n \"Current\": {\"Start\": \"2025-03-05T10:00:00Z\", "
        "\"End\": \"2025-03-05T10:00:09Z\"}, \"Extra\": [true]}\r\n";
    // The text has to load although it looks unusual, for only then does `repair` copy. If it
    // stopped loading, the test would be about rescuing records instead.
    ASSERT_TRUE(loadText(loads).ok());
    const std::string path = historyWith(loads);
    ASSERT_EQ(run({"repair", path, pathOf("copy.json")}), 0) << err.text;
    // Byte for byte, so the unknown key, the spacing and the open span all stay. `normalize` would
    // have closed that span.
    EXPECT_EQ(readAll(pathOf("copy.json")), loads);
    EXPECT_NE(out.text.find("copied unchanged"), std::string::npos) << out.text;
}

TEST_F(Companion, RepairReportsWhatWasLost) {
    std::string damaged = twoWeeks;
    // Hour 25 is no time, yet the JSON stays well formed, so one record is bad and nothing around
    // it. The replacement has the same 22 characters, quotes included, so later byte positions do
    // not move.
    damaged.replace(damaged.find("\"2025-03-10T23:00:00Z\""), 22, "\"2025-03-10T25:00:00Z\"");
    const std::string path = historyWith(damaged);
    ASSERT_EQ(run({"repair", path, pathOf("out.json")}), 0) << err.text;
    EXPECT_NE(out.text.find("The history does not load (reading history: "), std::string::npos) << out.text;
    // The position is that of the span's opening brace, counted from 0 as `find` counts, not that
    // of the bad value inside it.
    EXPECT_NE(out.text.find("Lost the span at byte " + std::to_string(damaged.find("{\"Start\":\"2025-03-10")) + ": Start"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("Recovered 1 task and 2 spans into " + pathOf("out.json") + "; lost 1 damaged record."),
              std::string::npos)
        << out.text;
    EXPECT_EQ(load(pathOf("out.json")).value().History.size(), 2u);
}

// The losses in the history's own dates and counts, each case a damage of twoWeeks:
//
//   Mar 3 09:00-10:00 Inbox | Mar 10 23:00 - Mar 11 01:00:00.5 | Mar 11 01:00:00.5-01:10 Idle
TEST_F(Companion, RepairTellsTheLossesInDatesAndCounts) {
    // Changes the first occurrence only. `from` has to be in the text: otherwise `find` gives npos
    // and `replace` throws.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Three records that are opened and never closed, each with a number where a time belongs. At
    // the end of a file the last of them is the cut, so the table expects two broken records and
    // one line on where the file ends.
    std::string noise;
    for (int i = 0; i < 3; ++i) noise += R"({"Start":1)";
    // Moves the first span to December 3, 2024, 13:00 to 14:05. Its date is then told with the
    // year, while dates in 2025 are told without.
    const std::string lastYear = replaced(replaced(twoWeeks, "2025-03-03T09", "2024-12-03T13"), "2025-03-03T10:00", "2024-12-03T14:05");
    struct damageCase {
        const char* label;
        std::string bytes;
        const char* zone;
        std::vector<std::string> told;  // in this order, each on a line of its own
    };
    // A cut is told by the End of the last complete span, in local time: 01:00 UTC is 02:00 in
    // Berlin. A broken record is dated by its Start, so the span across midnight counts for March
    // 10; by its End, March 11, when the Start is no time; and by the span before it when neither
    // is. The `+ 12` passes `"History":[{`, cutting just inside the first span.
    const std::vector<damageCase> cases = {
        {"cut inside the last span", twoWeeks.substr(0, twoWeeks.find("\"App\":\"\"")), "UTC",
         {"The file ends at Mar 11 01:00: nothing after that is in it."}},
        {"cut, told in local time", twoWeeks.substr(0, twoWeeks.find("\"App\":\"\"")), testing::berlin,
         {"The file ends at Mar 11 02:00: nothing after that is in it."}},
        {"cut between two spans", twoWeeks.substr(0, twoWeeks.find(R"({"Start":"2025-03-11)")), "UTC",
         {"The file ends at Mar 11 01:00: nothing after that is in it."}},
        {"cut inside the first span, of another year", lastYear.substr(0, lastYear.find("2025-03-10")), "UTC",
         {"The file ends at Dec 3, 2024 14:05: nothing after that is in it."}},
        {"cut before any span", twoWeeks.substr(0, twoWeeks.find("\"History\"") + 12), "UTC",
         {"The file ends before its first complete span: no tracked time is in it."}},
        {"a span whose application is no text", replaced(twoWeeks, R"("App":"","Kind":"Idle")", R"("App":[],"Kind":"Idle")"), "UTC",
         {"1 record of Mar 11 is broken."}},
        {"a Start that is no time: dated by its End", replaced(twoWeeks, "2025-03-10T23:00:00Z", "2025-03-10T25:00:00Z"),
         "UTC", {"1 record of Mar 11 is broken."}},
        {"one broken on each of three days",
         replaced(replaced(replaced(twoWeeks, R"("App":"mail","Kind":"Active")", R"("App":"mail","Kind":1)"),
                           R"("App":"=cmd","Kind":"Active")", R"("App":"=cmd","Kind":2)"),
                  R"("App":"","Kind":"Idle")", R"("App":"","Kind":3)"),
         "UTC", {"1 record of Mar 3 is broken.", "1 record of Mar 10 is broken.", "1 record of Mar 11 is broken."}},
        {"no time anywhere: dated by the span before", replaced(twoWeeks, R"("Start":"2025-03-11T01:00:00.5Z","End":"2025-03-11T01:10:00Z")", R"("Start":7,"End":8)"),
         "UTC", {"1 record of Mar 11 is broken."}},
        {"broken task", replaced(twoWeeks, R"("Name":"Inbox")", R"("Name":5)"), "UTC", {"1 task record is broken."}},
        {"noise after the last span, then cut", twoWeeks.substr(0, twoWeeks.size() - 2) + noise, "UTC",
         {"The file ends at Mar 11 01:10: nothing after that is in it.", "2 records of Mar 11 are broken."}},
        {"damage outside every record", replaced(twoWeeks, R"("NextTaskID":1)", R"("NextTaskID":"x")"), "UTC",
         {"The file is damaged between its records: every task and span in it can be recovered."}},
    };
    for (const damageCase& c : cases) {
        SCOPED_TRACE(c.label);
#ifdef _WIN32
        if (std::string_view(c.zone) != "UTC") {
            continue;  // the zone is the system's there, as the fixture's
        }
#endif
        const testing::scopedZone zone(c.zone);
        // Each damage must really stop the history from loading; otherwise `repair` would copy it
        // and have no losses to tell.
        ASSERT_FALSE(loadText(c.bytes).ok());
        const std::string path = historyWith(c.bytes);
        std::filesystem::remove(testing::fsPath(pathOf("out.json")));
        run({"repair", path, pathOf("out.json")});
        // The leading newline makes the first expected line start a line of the output, and
        // joining them all in one search also fixes their order and allows nothing between them.
        std::string expected = "\n";
        for (const std::string& line : c.told) expected += line + "\n";
        EXPECT_NE(out.text.find(expected), std::string::npos) << out.text;
        // The first and the last occurrence are the same, so the end of the file is told at most
        // once; both are npos when it is not told at all.
        EXPECT_EQ(out.text.find("The file ends"), out.text.rfind("The file ends")) << out.text;
    }
}

TEST_F(Companion, RepairListsTheFirstHundredLossesThenACount) {
    std::string noise;
    for (int i = 0; i < 250; ++i) noise += R"({"Start":1)";
    // Dropping two bytes takes off the closing brace and the newline, so the broken records follow
    // the complete ones, and the task and all three spans can still be rescued.
    const std::string damaged = twoWeeks.substr(0, twoWeeks.size() - 2) + noise + "\n";
    ASSERT_EQ(run({"repair", historyWith(damaged), pathOf("out.json")}), 0) << err.text;
    std::size_t listed = 0;
    for (std::size_t at = out.text.find("\nLost the span at byte "); at != std::string::npos;
         at = out.text.find("\nLost the span at byte ", at + 1)) {
        ++listed;
    }
    // 100 listed and 150 counted make the 250 of the closing line. The limit is on the listing
    // alone; the total covers every loss.
    EXPECT_EQ(listed, 100u) << out.text;
    EXPECT_NE(out.text.find("\n... and 150 more damaged records, not listed.\nRecovered 1 task and 3 spans into "),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("; lost 250 damaged records.\n"), std::string::npos) << out.text;
}

TEST_F(Companion, RepairNeverWritesOverTheDamagedFileOrAnExistingOne) {
    // One complete task and the start of another, so there is something to rescue: a refusal below
    // comes from the output path, not from an empty result.
    const std::string damaged = "{\"Version\":1,\"Tasks\":[{\"ID\":1,\"Name\":\"a\",\"Weekly\":false},{\"ID\"";
    const std::string path = historyWith(damaged);
    std::filesystem::create_directory(testing::fsPath(pathOf("sub")));
    // A hard link is the same file under a second name. No comparison of the paths as text can
    // show that, so this name tests whether the files themselves are compared.
    std::filesystem::create_hard_link(testing::fsPath(path), testing::fsPath(pathOf("sub/link.json")));
    // "nowhere" does not exist: writing there would make it, and the path lead back to the input.
    for (const std::string& same : {path, pathOf("sub/../history.json"), pathOf("./history.json"), pathOf("sub/link.json"),
                                    pathOf("nowhere/../history.json")}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(run({"repair", path, same}), 2);
        EXPECT_NE(err.text.find("damaged file itself"), std::string::npos) << err.text;
        // `--force` permits replacing some other file. The damaged file is the only source of what
        // is being rescued, so it stays refused.
        EXPECT_EQ(run({"repair", path, same, "--force"}), 2) << "not even with --force";
        EXPECT_EQ(readAll(path), damaged);
    }

    const std::string other = pathOf("other.json");
    testing::writeFile(other, "keep me");
    // Without `--force` an existing file is refused with exit code 2, and the message names the
    // option that allows it.
    EXPECT_EQ(run({"repair", path, other}), 2);
    EXPECT_NE(err.text.find("--force"), std::string::npos) << err.text;
    EXPECT_EQ(readAll(other), "keep me");
    ASSERT_EQ(run({"repair", "--force", path, other}), 0) << err.text;
    EXPECT_EQ(load(other).value().Tasks.size(), 1u);
    EXPECT_EQ(readAll(path), damaged);
}

// Records far shorter than the tracker writes them (no task, application or kind), then a cut:
// written out whole they would take about twice the file, so nothing is written.
TEST_F(Companion, RepairNeverWritesMoreThanItRead) {
    std::string text = R"({"Version":1,"Tasks":null,"History":[)";
    for (int i = 0; i < 200; ++i) {
        // Each record takes 62 bytes with its comma. Written out in full it gains the task's
        // number and name, the application and the kind, even though all of them are empty.
        text += R"({"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T09:00:01Z"},)";
    }
    // The last record is left open so that the file does not load; a history that loads would be
    // copied unchanged and could not grow.
    text += R"({"Start":"2025-03-05T09:0)";
    const std::string damaged = historyWith(text);
    const std::string recovered = pathOf("recovered.json");
    EXPECT_EQ(run({"repair", damaged, recovered}), 1);
    // The limit is the size of the damaged file itself, and the message states it in bytes.
    EXPECT_NE(err.text.find("more than the " + std::to_string(text.size()) + " bytes of the damaged file"),
              std::string::npos)
        << err.text;
    EXPECT_FALSE(exists(recovered));
    EXPECT_EQ(readAll(damaged), text);
}

TEST_F(Companion, RepairRefusesAnotherVersionAndNothingRecoverable) {
    // The first text holds a complete task, so it is refused for its version and not for want of
    // records. The second stops before any record, and the third is an empty file.
    for (const std::string& text : {std::string("{\"Version\":2,\"Tasks\":[{\"ID\":1}]"), std::string("{\"Version\":1,\"Tas"),
                                    std::string()}) {
        SCOPED_TRACE(text);
        const std::string path = historyWith(text);
        EXPECT_EQ(run({"repair", path, pathOf("out.json")}), 1);
        EXPECT_FALSE(exists(pathOf("out.json")));
        EXPECT_NE(err.text.find("nothing was written"), std::string::npos) << err.text;
    }
}

}  // namespace
}  // namespace lumbrel
