/*
 * Corrects a history in one pass: options are parsed, the file is read once, the correction is
 * applied to the loaded ledger, and only then are a backup and the new history written. That
 * single read supplies the text to parse, the bytes for the backup and the file identity checked
 * at the save. The steps run from harmless to lasting, so a refusal before the save leaves the
 * history file alone. Helpers that print a message also return the exit code, so a caller can
 * report and leave in one statement.
 */
#include "companion/correct_command.h"

#include <algorithm>

#include "companion/report_range.h"
#include "ledger/correction.h"
#include "ledger/history/correction_backup.h"
#include "ledger/history/store.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

constexpr int refusedExit = 1;
constexpr int usageExit = 2;

int usage(byteSink& err, const std::string& text) {
    (void)err.write("lumbrel correct: " + text + "\nRun with --help for more information.\n");
    return usageExit;
}

int refused(byteSink& err, const std::string& text) {
    (void)err.write("lumbrel correct: " + text + "\n");
    return refusedExit;
}

// What --as names, with the task's name still to be found in the history.
struct asOption {
    correctAs as = correctAs::general;
    // Filled only for correctAs::task, where parseAs has trimmed it and made sure it is not empty.
    std::string taskName;
};

// Matches the fixed words exactly, case included. The prefix is tried first, so "task:idle" names
// a task called idle while "idle" alone means the kind; "task:" followed by nothing but spaces
// gives nullopt and so a usage error.
std::optional<asOption> parseAs(std::string_view text) {
    if (text.starts_with("task:")) {
        const std::string_view name = trimWhiteSpace(text.substr(5));
        if (name.empty()) {
            return std::nullopt;
        }
        return asOption{correctAs::task, std::string(name)};
    }
    const struct {
        std::string_view name;
        correctAs as;
    } kinds[] = {{"general", correctAs::general}, {"paused", correctAs::paused}, {"idle", correctAs::idle},
                 {"away", correctAs::away},       {"remove", correctAs::remove}};
    for (const auto& k : kinds) {
        if (text == k.name) {
            return asOption{k.as, {}};
        }
    }
    return std::nullopt;
}

}  // namespace

int correctHistory(const correctOptions& o, byteSink& out, byteSink& err, clockSource& clock, fileOps& files,
                   bool (*trackerRunning)(std::string_view historyPath)) {
    // The three options are parsed before the history is touched, so exit code 2 depends on the
    // arguments alone.
    const auto from = parseLocalMoment(o.from);
    if (!from) {
        return usage(err, "--from: expected a local date and time YYYY-MM-DD HH:MM[:SS], got \"" + o.from + "\"");
    }
    const auto to = parseLocalMoment(o.to);
    if (!to) {
        return usage(err, "--to: expected a local date and time YYYY-MM-DD HH:MM[:SS], got \"" + o.to + "\"");
    }
    const auto as = parseAs(o.as);
    if (!as) {
        return usage(err, "--as: expected task:NAME, general, paused, idle, away or remove, got \"" + o.as + "\"");
    }
    if (trackerRunning(o.history)) {
        return refused(err, "the tracker is running on " + o.history +
                                ": quit it first (tray menu, Quit), then correct the history.");
    }

    const auto read = files.readAll(o.history);
    if (!read) {
        return refused(err, read.err().text);
    }
    // A missing file comes back as a successful read with this flag set, so it needs its own test
    // after the error check.
    if (read.value().missing) {
        return refused(err, "no file at " + o.history);
    }
    const std::string& bytes = read.value().bytes;
    auto loaded = loadText(bytes);
    if (!loaded) {
        return refused(err, loaded.err().text);
    }
    ledger& l = loaded.value();

    // The 0 stands only until the name is looked up; the other kinds keep it.
    correctionTarget target{as->as, 0};
    if (as->as == correctAs::task) {
        // Both names are folded, so "task:review" finds a task named "Review". If several names
        // fold alike, the first in Tasks is taken.
        const std::string folded = caseFold(as->taskName);
        const auto named =
            std::find_if(l.Tasks.begin(), l.Tasks.end(), [&](const task& t) { return caseFold(t.Name) == folded; });
        if (named == l.Tasks.end()) {
            return refused(err, "no task named \"" + as->taskName + "\" in " + o.history);
        }
        target.taskId = named->ID;
    }
    const instant now = clock.now();
    // Must come before correct, which changes the ledger this text is made from. Both get the same
    // now, so they judge the range by the same moment.
    const auto described = describeCorrection(l, *from, *to, target, now);
    if (!described) {
        return refused(err, described.err().text);
    }
    const std::size_t editsBefore = l.History.edits();
    if (const auto corrected = correct(l, *from, *to, target, now); !corrected) {
        return refused(err, corrected.err().text);
    }
    // An equal edit count means the correction changed nothing, so neither a backup nor a save is
    // made.
    if (l.History.edits() == editsBefore) {
        (void)out.write(described.value() + " The history is unchanged.\n");
        return 0;
    }

    // Keeps the bytes as they were read, not a new encoding of the ledger, and must succeed before
    // the history may be written.
    const auto backup = keepCorrectionBackup(o.history, correctionBackupName(now), bytes, files);
    if (!backup) {
        return refused(err, "could not keep a backup of the history, so it was not changed: " + backup.err().text);
    }
    historyEncoder encoder;
    std::optional<fileIdentity> known = read.value().identity;
    const auto saved = saveIfUnchanged(l, o.history, encoder, files, known);
    if (!saved) {
        return refused(err, "could not write the history, which is unchanged: " + saved.err().text);
    }
    switch (saved.value()) {
        // The backup has been written by this point and stays in place.
        case saveOutcome::leftAlone:
            return refused(err, o.history + " changed while it was being corrected; it was left as it is.");
        case saveOutcome::written: break;
    }
    (void)out.write(described.value() + ".\nThe history as it stood is kept in " + backup.value() + "\n");
    return 0;
}

}  // namespace lumbrel
