// Command-line parsing with CLI11: help for the program and for each command, and exact usage
// errors. The commands themselves are plain functions of their options.
#include "companion/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "companion/correct_command.h"
#include "companion/html_report.h"
#include "companion/range_options.h"
#include "companion/repair.h"
#include "companion/report_formats.h"
#include "ledger/csv.h"
#include "ledger/history/history_codec.h"
#include "ledger/reports.h"
#include "ledger/history/store.h"

namespace lumbrel {

namespace {

constexpr int usageExit = 2;

std::string summary(const ledger& l) {
    std::string line = std::to_string(l.Tasks.size()) + " tasks, " + std::to_string(l.History.size()) + " spans";
    if (!l.History.empty()) {
        instant first = l.History[0].Start;
        instant last = l.History[0].End;
        for (const entry& e : l.History) {
            if (e.Start < first) first = e.Start;
            if (last < e.End) last = e.End;
        }
        line += ", first day " + localDate(first) + ", last day " + localDate(last);
    }
    return line + "\n";
}

reportView viewNamed(const std::string& name) {
    return name == "hours" ? reportView::hours : name == "apps" ? reportView::appUsage : reportView::activity;
}

struct options {
    std::string history;
    std::string view;
    std::string format = "text";
    rangeOptions range;
    std::string out;
    bool force = false;
    correctOptions correction;
};

void describe(CLI::App& app, options& o) {
    app.description(
        "Reads an Orvane Lumbrel history file: checks it, prints its reports and CSV, and rescues a "
        "damaged one. Only correct changes the history file, after keeping a copy of it.");
    app.set_version_flag("--version", "lumbrel " LUMBREL_VERSION, "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help, or a command's help after its name, and exit");
    app.require_subcommand(1);
    // On Windows CLI11 would also read "/name" as an option; paths may begin with a slash.
    app.allow_windows_style_options(false);
    app.footer("Exit codes: 0 done, 1 the history could not be read, nothing was recovered or a correction was refused,\n"
               "2 bad arguments.\n"
               "Run 'lumbrel COMMAND --help' for a command's options.");

    CLI::App* check = app.add_subcommand("check", "Load HISTORY as the tracker does and print a one-line summary");
    check->add_option("HISTORY", o.history, "the history file")->required();

    CLI::App* normalize =
        app.add_subcommand("normalize", "Print HISTORY as the tracker would save it (an open span closed)");
    normalize->add_option("HISTORY", o.history, "the history file")->required();

    CLI::App* report = app.add_subcommand("report", "Print the hours, apps or activity report of a period or a range");
    report->add_option("VIEW", o.view, "hours, apps or activity")
        ->required()
        ->check(CLI::IsMember({"hours", "apps", "activity"}));
    addRangeOptions(*report, o.range);
    report->add_option("--format", o.format, "text (as the tracker shows it), json or csv; text by default")
        ->check(CLI::IsMember({"text", "json", "csv"}));
    report->add_option("HISTORY", o.history, "the history file")->required();
    report->footer(
        "Views: hours (active time by day and by task), apps (foreground application time), activity (the\n"
        "latest spans, newest first, at most 200). The text is exactly the tracker's report; for a range\n"
        "of dates, hours has a row for each day that has begun, as for a period.\n"
        "JSON fields: view, start, end, activeSeconds, idleSeconds, then days [date, activeSeconds,\n"
        "idleSeconds] and tasks [name, activeSeconds] (hours), apps [name, activeSeconds] (apps) or spans\n"
        "[start, end, seconds, kind, taskId, task, app] (activity). Durations are seconds.\n"
        "Example: lumbrel report hours --from 2025-03-01 --to 2025-03-15 --format json history.json");

    CLI::App* exportCommand =
        app.add_subcommand("export", "Print the spans of a period or a range as CSV, as Export CSV writes them");
    addRangeOptions(*exportCommand, o.range);
    exportCommand->add_option("HISTORY", o.history, "the history file")->required();

    CLI::App* html = app.add_subcommand(
        "html", "Print the report page of a period or a range: one self-contained HTML file");
    addRangeOptions(*html, o.range);
    html->add_option("HISTORY", o.history, "the history file")->required();
    html->footer("Example: lumbrel html --period month history.json > report.html");

    CLI::App* repair =
        app.add_subcommand("repair", "Write what can be recovered from a damaged history to a new file");
    repair->footer(
        "Every task and span whose record is complete and valid goes to OUT, which the tracker then loads;\n"
        "what was lost is listed. A history that loads already is copied unchanged. DAMAGED is never\n"
        "written. To use the result, quit the tracker and put OUT in place of the history file.\n"
        "Example: lumbrel repair history.json recovered.json");
    repair->add_option("DAMAGED", o.history, "the damaged history file")->required();
    repair->add_option("OUT", o.out, "the new history file; never DAMAGED itself")->required();
    repair->add_flag("--force", o.force, "replace OUT when it exists");

    CLI::App* correct =
        app.add_subcommand("correct", "Change what a range of tracked time counts as, in HISTORY itself");
    correct->add_option("HISTORY", o.correction.history, "the history file")->required();
    correct->add_option("--from", o.correction.from, "start of the range, local time: \"YYYY-MM-DD HH:MM[:SS]\"")
        ->required();
    correct->add_option("--to", o.correction.to, "end of the range, local time, not included")->required();
    correct->add_option("--as", o.correction.as, "task:NAME, general, paused, idle, away or remove")->required();
    correct->footer(
        "Every span that overlaps the range is cut at its ends, and only the time inside changes:\n"
        "  task:NAME, general  Active time of that task (or of no task); application kept where it was Active\n"
        "  paused, idle, away  that kind of time, of the same task\n"
        "  remove              no longer tracked\n"
        "First the file is kept as it stood in the Backups folder beside it, as\n"
        "\"history YYYY-MM-DD HHMMSS.json\"; to undo, quit the tracker and put that copy back in place of\n"
        "the history. Refused while the tracker runs on HISTORY: quit it first.\n"
        "Exit codes: 0 done, 1 refused (the file is left as it was), 2 bad arguments.\n"
        "Example: lumbrel correct history.json --from \"2025-03-05 12:00\" --to \"2025-03-05 13:00\" --as away");
}

}  // namespace

int runCompanion(const std::vector<std::string>& args, byteSink& out, byteSink& err, clockSource& clock,
                 fileOps& files, bool (*trackerRunning)(std::string_view historyPath)) {
    CLI::App app{"", "lumbrel"};
    options o;
    describe(app, o);
    if (args.empty()) {
        (void)err.write(app.help());
        return usageExit;
    }
    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream printed;
        std::ostringstream failed;
        const int code = app.exit(e, printed, failed);
        (void)out.write(printed.str());
        (void)err.write(failed.str());
        // Help and version are successes; every other stop is a usage error.
        return code == 0 ? 0 : usageExit;
    }
    const CLI::App* command = app.get_subcommands().front();
    const std::string verb = command->get_name();

    if (verb == "correct") {
        return correctHistory(o.correction, out, err, clock, files, trackerRunning);
    }
    if (verb == "repair") {
        return repairHistory(o.history, o.out, o.force, out, err, files);
    }

    std::optional<reportRange> range;
    if (verb == "report" || verb == "export" || verb == "html") {
        auto resolved = resolveRange(o.range, clock.now());
        if (!resolved) {
            (void)err.write("lumbrel " + verb + ": " + resolved.err().text + "\nRun with --help for more information.\n");
            return usageExit;
        }
        range = std::move(resolved.value());
    }

    result<ledger> loaded = loadExisting(o.history, files);
    if (!loaded) {
        (void)err.write(loaded.err().text + "\n");
        return 1;
    }
    const ledger& l = loaded.value();

    if (verb == "check") {
        (void)out.write(summary(l));
    } else if (verb == "normalize") {
        (void)out.write(encodeHistory(l));
    } else if (verb == "report") {
        const reportView view = viewNamed(o.view);
        if (o.format == "json") {
            (void)out.write(reportJson(l.entries(), *range, view));
        } else if (o.format == "csv") {
            (void)out.write(reportCsv(l.entries(), *range, view));
        } else {
            (void)out.write(joinLines(reportLines(l.entries(), range->bounds, view, range->now), "\n") + "\n");
        }
    } else if (verb == "html") {
        (void)out.write(htmlReport(l, range->bounds, range->now));
    } else if (status failed = makeCSV(out, l.entries(), range->bounds.start, range->bounds.end); !failed.ok()) {
        (void)err.write(failed.error().text + "\n");
        return 1;
    }
    return 0;
}

}  // namespace lumbrel
