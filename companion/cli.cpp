// Command-line parsing with CLI11: help for the program and for each command, and exact usage
// errors. The commands themselves are plain functions of their options.
#include "companion/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "companion/correct_command.h"
#include "ledger/report_page/html_report.h"
#include "companion/load_failure.h"
#include "companion/merge_command.h"
#include "companion/range_options.h"
#include "companion/repair.h"
#include "companion/report_formats.h"
#include "companion/terminal_text.h"
#include "companion/usage_error.h"
#include "companion/user_history.h"
#include "ledger/csv.h"
#include "ledger/history/backups.h"
#include "ledger/history/history_codec.h"
#include "ledger/reports.h"
#include "ledger/history/store.h"

namespace lumbrel {

namespace {

// Kept apart from 1, so a script can tell a command line that must be changed from a history that
// could not be read.
constexpr int usageExit = 2;

// An empty history gives the two counts and no days, since there is no span to take a date from.
std::string summary(const ledger& l) {
    std::string line = std::to_string(l.Tasks.size()) + " tasks, " + std::to_string(l.History.size()) + " spans";
    if (!l.History.empty()) {
        // Both ends start from span 0, which exists because of the test above, and widen from
        // there. The end needs its own search: with spans 9:00-12:00 and 10:00-11:00 the latest
        // end is 12:00, though the span that starts last ends at 11:00.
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

// The names come from the reportViews table, so the check on VIEW accepts a view added there
// without a change here. The help texts list the views by hand and do need one.
std::vector<std::string> viewNames() {
    std::vector<std::string> names;
    for (const reportView view : reportViews) {
        names.emplace_back(entryOf(view).name);
    }
    return names;
}

// One set of fields serves all the commands, which works because a run takes exactly one of them.
// history is HISTORY or repair's DAMAGED; out is the --out of normalize and merge or repair's OUT.
// Defaults given here are what a command sees when its option is left out.
struct options {
    std::string history;
    std::string view;
    std::string format = "text";
    rangeOptions range;
    std::string out;
    bool force = false;
    std::vector<std::string> inputs;
    correctOptions correction;
};

// CLI11 keeps references to the fields of o and fills them during the parse, so o must stay in
// place until the parse is over. Nothing is read or run here.
void describe(CLI::App& app, options& o) {
    app.description(
        "Reads an Orvane Lumbrel history file: checks it, prints its reports and CSV, and rescues a "
        "damaged one, joins several into a new one, and corrects what a range of time counts as. It writes\n"
        "no file but the one named by normalize --out, repair's OUT or merge's --out, and the history that\n"
        "correct changes after keeping a copy of it.");
    // The version is joined to the text at compile time, so LUMBREL_VERSION must be defined as a
    // string literal.
    app.set_version_flag("--version", "lumbrel " LUMBREL_VERSION, "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help, or a command's help after its name, and exit");
    // Exactly one command, no fewer and no more; runCompanion relies on it when it takes the front
    // of the parsed commands.
    app.require_subcommand(1);
    // On Windows CLI11 would also read "/name" as an option; paths may begin with a slash.
    app.allow_windows_style_options(false);
    app.footer("Exit codes: 0 done, 1 the history could not be read, nothing was recovered or a correction was refused,\n"
               "2 bad arguments.\n"
               "Run 'lumbrel COMMAND --help' for a command's options.");

    CLI::App* check = app.add_subcommand("check", "Load HISTORY as the tracker does and print a one-line summary");
    // Marked required here, as in the other commands that name it, and loosened later by
    // finishCommands.
    check->add_option("HISTORY", o.history, "the history file")->required();

    CLI::App* normalize =
        app.add_subcommand("normalize", "Print HISTORY as the tracker would save it (an open span closed)");
    normalize->add_option("HISTORY", o.history, "the history file")->required();
    // Left out, o.out stays empty, and that is how runCompanion knows to print instead.
    normalize->add_option("--out", o.out,
                          "write to FILE instead of printing, replacing it in one step once HISTORY has been read "
                          "whole; FILE may be HISTORY itself")
        ->option_text("FILE");
    normalize->footer(
        "Never redirect the output onto HISTORY itself ('lumbrel normalize H > H'): the shell empties H\n"
        "before lumbrel starts, so lumbrel reads an empty file and the history is lost. To normalize a\n"
        "history in place, quit the tracker and run 'lumbrel normalize --out H H'.");

    CLI::App* report = app.add_subcommand("report", "Print the hours, apps or activity report of a period or a range");
    report->add_option("VIEW", o.view, "hours, apps or activity")
        ->required()
        ->check(CLI::IsMember(viewNames()));
    addRangeOptions(*report, o.range);
    report->add_option("--format", o.format, "text (as the tracker shows it), json or csv; text by default")
        ->check(CLI::IsMember({"text", "json", "csv"}));
    // Added after VIEW because CLI11 fills positional arguments in the order they were added:
    // 'report hours' sets the view and leaves HISTORY empty.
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
        "what was lost is told in dates and counts, then record by record. A history that loads already is\n"
        "copied unchanged. DAMAGED is never written, and OUT naming it by any spelling is refused. To use the result, quit the tracker and put OUT in place of the history file.\n"
        "Example: lumbrel repair history.json recovered.json");
    // The different name matters: finishCommands looks for HISTORY, so DAMAGED stays required and
    // the tracker's own history is not picked for repair by default.
    repair->add_option("DAMAGED", o.history, "the damaged history file")->required();
    repair->add_option("OUT", o.out, "the new history file; never DAMAGED itself, by any spelling")->required();
    repair->add_flag("--force", o.force, "replace OUT when it exists");

    CLI::App* merge = app.add_subcommand(
        "merge", "Join histories (conflicted copies, two PCs' histories) into a new file");
    // At least two files, with no upper limit. The vector keeps the order of the command line,
    // which mergeCommand needs because the file named first wins ties.
    merge->add_option("HISTORIES", o.inputs, "two or more history files, the one that wins ties first")
        ->required()
        ->expected(2, -1);
    merge->add_option("--out", o.out, "the new history file; never one of the inputs")->required();
    merge->add_flag("--force", o.force, "replace OUT when it exists");
    merge->footer(
        "Rules:\n"
        "  - corrections hold: every correction that any file records (made by 'lumbrel correct', the\n"
        "    Correct window or the prompt after an absence) is applied to every file's spans before they\n"
        "    are joined, in the order the corrections were made. Removed time stays removed, a range made\n"
        "    Away, Idle or Paused keeps that kind, a range given to a task keeps that task, whichever file\n"
        "    the time comes from; time recorded after a correction was made is joined as below. The\n"
        "    result records every correction once;\n"
        "  - spans identical in Start, End, Kind, task name and application are one span; a span another\n"
        "    file has with the same Start, Kind, task and application but a later End is the same span\n"
        "    written before it ended: the longer one is kept;\n"
        "  - where spans of different files overlap, the time is counted once: Active wins over Paused,\n"
        "    Paused over Idle, Idle over Away; between equals the file named first wins; the other span\n"
        "    is cut, never stretched (spans of one file never cut each other);\n"
        "  - tasks are matched by name as Add Task matches them (without the white space around them and\n"
        "    without regard to letter case); a task's spelling, Weekly flag and id come from the first file\n"
        "    that has it; a task only in later files keeps its id when that is above every id used, else\n"
        "    gets the next one above them (the lowest free one once the largest id is used); every span\n"
        "    refers to its task's id and spelling in the result;\n"
        "  - an open span (a copy written by a run that crashed) is taken closed at its last sample; the\n"
        "    result has no open span and no session start; NextTaskID is never below an id in use.\n"
        "So merging a history with itself, or with an earlier copy of itself (a backup, a conflicted copy,\n"
        "a copy from before a correction), in either order, gives it back byte for byte as\n"
        "'lumbrel normalize' prints it. The inputs are never written; OUT must not\n"
        "be one of them, by any spelling. It prints what it did with each file's spans and tasks.\n"
        "Example: lumbrel merge history.json \"history (conflicted copy 2025-03-04 101010).json\" --out merged.json");

    CLI::App* correct =
        app.add_subcommand("correct", "Change what a range of tracked time counts as, in HISTORY itself");
    correct->add_option("HISTORY", o.history, "the history file")->required();
    // --from, --to and --as carry no check here, unlike VIEW and --format, so a bad value passes
    // the parse and is left to correctHistory to judge.
    correct->add_option("--from", o.correction.from,
                        "start of the range, local time: \"YYYY-MM-DD H:MM[:SS]\", a time alone (today) or a date "
                        "alone (its start)")
        ->required();
    correct->add_option("--to", o.correction.to, "end of the range, not included; a date alone is its end")
        ->required();
    correct->add_option("--as", o.correction.as, "task:NAME, general, paused, idle, away or remove")->required();
    correct->footer(
        "Every span that overlaps the range is cut at its ends, and only the time inside changes:\n"
        "  task:NAME, general  Active time of that task (or of no task); application kept where it was Active\n"
        "  paused, idle, away  that kind of time, of the same task\n"
        "  remove              no longer tracked\n"
        "First the file is kept as it stood in the Backups folder beside it, as\n"
        "\"history YYYY-MM-DD HHMMSS.json\"; to undo, quit the tracker and put that copy back in place of\n"
        "the history. Refused while the tracker runs on HISTORY: quit it first. A refusal leaves the file\n"
        "as it was.\n"
        "Times are local: \"2025-03-05 9:30\", \"09:30:15\" (today), \"2025-03-05\" (in --from its start, in\n"
        "--to its end, so that the day is whole). A time the clocks skip when they go forward is refused.\n"
        "A time they show twice when they go back is its first showing; give the offset for the second:\n"
        "\"2025-10-26 02:30+01:00\".\n"
        "Example: lumbrel correct history.json --from \"2025-03-05 12:00\" --to \"2025-03-05 13:00\" --as away");
}

// Every command's help ends with its exit codes, and HISTORY, wherever a command reads one, may be
// left out for the tracker's own history. Done here, after every command is described.
void finishCommands(CLI::App& app) {
    // The filter that accepts everything is needed: without a filter CLI11 returns the commands
    // found by a parse, and none has taken place yet.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        const std::string name = command->get_name();
        // merge shares the last wording with check, report, export and html. A new command gets it
        // too unless it is given a case here.
        const std::string failed = name == "repair"      ? "nothing could be recovered or OUT could not be written"
                                   : name == "normalize" ? "the history could not be read or FILE not written"
                                   : name == "correct"   ? "the history could not be read or the correction was refused"
                                                         : "the history could not be read";
        // Read before it is replaced, so the exit codes follow the command's own text. check has
        // no footer, and its codes then start without a blank first line.
        const std::string footer = command->get_footer();
        command->footer(footer + (footer.empty() ? "" : "\n") + "Exit codes: 0 done, 1 " + failed + ", 2 bad arguments.");
        // Null for merge, whose files are HISTORIES, and for repair, whose file is DAMAGED; both
        // keep their arguments required.
        if (CLI::Option* history = command->get_option_no_throw("HISTORY")) {
            history->required(false);
            history->description("the history file; the tracker's own when left out");
        }
    }
}

}  // namespace

// Parses args, which start after the program's name, then runs one command and returns its exit
// code. correct, repair and merge work from paths and return early; the other commands share one
// load of the history and read from the ledger it gives. trackerRunning is handed on to
// correctHistory, the one command that changes HISTORY itself.
int runCompanion(const std::vector<std::string>& args, byteSink& out, byteSink& errBytes, clockSource& clock,
                 fileOps& files, bool (*trackerRunning)(std::string_view historyPath)) {
    // Messages and summaries name files, tasks and applications, and go to a terminal: through
    // terminalSink. JSON, CSV, HTML and the history text keep their own escaping and go to `out`.
    terminalSink err(errBytes);
    terminalSink said(out);
    CLI::App app{"", "lumbrel"};
    options o;
    describe(app, o);
    finishCommands(app);
    // Caught before the parse, which would otherwise stop with a bare error about the missing
    // command; here the whole help follows the message.
    if (args.empty()) {
        (void)err.write("lumbrel: name a command.\n" + app.help());
        return usageExit;
    }
    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CLI11 also throws to stop for --help and --version, so the catch handles both errors and
    // successes and tells them apart by the exit code.
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Help and version are successes; every other stop is a usage error, said in our words.
        if (e.get_exit_code() != 0) {
            (void)err.write(usageError(e, app, commandIn(app, args), args));
            return usageExit;
        }
        // app.exit would print to the standard streams by default. Collecting its text in strings
        // sends it through the same sinks as the rest, so a caller that passes its own sinks gets
        // it all.
        std::ostringstream printed;
        std::ostringstream failed;
        (void)app.exit(e, printed, failed);
        (void)said.write(printed.str());
        (void)err.write(failed.str());
        return 0;
    }
    // The list cannot be empty: a parse that did not throw has met require_subcommand(1).
    CLI::App* command = app.get_subcommands().front();
    const std::string verb = command->get_name();

    // Both halves are needed. merge leaves o.history empty as well, but it has no HISTORY option
    // and must not be stopped because the tracker's own path cannot be found.
    const bool ownHistory = o.history.empty() && command->get_option_no_throw("HISTORY") != nullptr;
    if (ownHistory) {
        const std::optional<std::string> own = userHistoryPath();
        if (!own) {
            (void)err.write("lumbrel " + verb + ": name the history file: neither LOCALAPPDATA nor AppData is set, " +
                            "so the tracker's own cannot be found.\nRun 'lumbrel " + verb + " --help' for its options.\n");
            // A usage error and not a failed read: no file was tried, and naming one on the
            // command line is enough to go on.
            return usageExit;
        }
        o.history = *own;
    }

    // These three commands come before the shared load. repair could not come after it, since a
    // damaged history would stop there with exit code 1.
    if (verb == "correct") {
        // HISTORY was parsed into o.history, not into the correction, so it is copied here, once
        // the tracker's own path has been filled in.
        o.correction.history = o.history;
        return correctHistory(o.correction, said, err, clock, files, trackerRunning);
    }
    if (verb == "repair") {
        // Only the year of today's local date is passed on, taken from the clock parameter so that
        // a caller can fix it.
        return repairHistory(o.history, o.out, o.force, localDateOf(clock.now()).year, said, err, files);
    }
    if (verb == "merge") {
        return mergeCommand(o.inputs, o.out, o.force, said, err, files);
    }

    // Filled for report, export and html alone. The branches below that dereference it belong to
    // those three commands; check and normalize leave it empty.
    std::optional<reportRange> range;
    if (verb == "report" || verb == "export" || verb == "html") {
        // Resolved before the history is loaded, so a range that cannot be resolved gives exit
        // code 2 at once, even when the file is missing too.
        auto resolved = resolveRange(o.range, clock.now());
        if (!resolved) {
            (void)err.write("lumbrel " + verb + ": " + resolved.err().text + ".\nRun 'lumbrel " + verb +
                            " --help' for its options.\n");
            return usageExit;
        }
        range = std::move(resolved.value());
    }

    result<ledger> loaded = loadExisting(o.history, files);
    if (!loaded) {
        // The test depends on the opening words of loadExisting's error text. If that wording
        // changes, a new user with no history yet gets the general load failure instead of the
        // advice to start the tracker.
        if (ownHistory && loaded.err().text.starts_with("no file at ")) {
            (void)err.write("lumbrel " + verb + ": no file at " + o.history + ": the tracker has saved no history " +
                            "for this user yet. Start the tracker, or name a history file.\n");
        } else {
            (void)err.write(loadFailure(verb, o.history, loaded.err(), factsOf(o.history)));
        }
        return 1;
    }
    // A reference into loaded, which therefore has to outlive the branches below.
    const ledger& l = loaded.value();

    // The verb is one of the names given in describe, and the last branch takes export by
    // elimination. A new command needs a branch of its own before it, or it would run as an export
    // with no range set.
    if (verb == "check") {
        (void)said.write(summary(l));
    } else if (verb == "normalize") {
        // The history is already in memory, and its new text is built whole before
        // replaceWholeFile is called. That order is what lets --out name HISTORY itself.
        if (o.out.empty()) {
            (void)out.write(encodeHistory(l));
        } else if (status failed = replaceWholeFile(o.out, encodeHistory(l), files); !failed.ok()) {
            (void)err.write("lumbrel normalize: could not write " + o.out + ": " + failed.error().text +
                            ". Check that its folder exists and may be written, then try again.\n");
            return 1;
        }
    } else if (verb == "report") {
        // The option's check let only a view's name through.
        const reportView view = *reportViewNamed(o.view);
        // The option's check admits text, json and csv, so the last branch is text, which is also
        // the default.
        if (o.format == "json") {
            (void)out.write(reportJson(l.entries(), *range, view));
        } else if (o.format == "csv") {
            (void)out.write(reportCsv(l.entries(), *range, view));
        } else {
            // A name's own line feed is escaped too: it would begin a line the report never had.
            std::vector<std::string> lines = reportLines(l.entries(), range->bounds, view, range->now);
            // Escaped line by line before joining: done afterwards, it would escape the line feeds
            // between the report's own lines as well. A task named "a", line feed, "b" thus stays
            // on one row.
            for (std::string& line : lines) {
                line = terminalText(line, lineBreaks::escaped);
            }
            (void)out.write(joinLines(lines, "\n") + "\n");
        }
    } else if (verb == "html") {
        (void)out.write(htmlReport(l, range->bounds, range->now));
    } else if (status failed = makeCSV(out, l.entries(), range->bounds.start, range->bounds.end); !failed.ok()) {
        (void)err.write("lumbrel export: " + failed.error().text + ".\n");
        // The same code as for a history that could not be read: the arguments were good, but the
        // work failed.
        return 1;
    }
    // Reached by each branch that did not return 1 on the way.
    return 0;
}

}  // namespace lumbrel
