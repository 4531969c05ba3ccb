/*
 * Merges several histories into one new file. OUT is checked first, then every input is loaded,
 * and only when all have loaded is the merged text encoded and written in one step. The order of
 * the inputs is kept throughout, since the counts in the outcome are matched to the file names by
 * position. The summary is printed only after the write has succeeded.
 */
#include "companion/merge_command.h"

#include <filesystem>
#include <system_error>

#include "companion/load_failure.h"
#include "companion/same_file.h"
#include "ledger/history/history_codec.h"
#include "ledger/history/merge.h"
#include "ledger/history/store.h"

namespace lumbrel {

namespace {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool exists(const std::string& path) {
    std::error_code failed;
    return std::filesystem::exists(fsPath(path), failed);
}

// Zero takes the plural, as in "0 spans".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Names the spans taken whole even when there are none, and the other counts only when they are
// not zero. With 3 taken and 1 cut, the first input reads "a.json: 3 spans taken whole, 1 span cut
// where another file's span wins."
std::string describe(const std::string& name, const mergeCount& c, bool first) {
    std::string line = name + ": ";
    if (c.corrected) {
        line += counted(c.corrected, "span", "spans") + " changed by corrections, ";
    }
    line += counted(c.taken, "span", "spans") + " taken whole";
    if (c.cut) line += ", " + counted(c.cut, "span", "spans") + " cut where another file's span wins";
    if (c.covered) line += ", " + counted(c.covered, "span", "spans") + " left out under other files' spans";
    if (c.identical) line += ", " + counted(c.identical, "identical span", "identical spans") + " dropped";
    if (c.extended) {
        line += ", " + counted(c.extended, "span", "spans") + " found in an earlier file as well (the longer copy kept)";
    }
    // The first input has no earlier file whose tasks its own could match.
    if (!first) {
        line += "; tasks: " + std::to_string(c.tasksMatched) + " matched by name, " + std::to_string(c.tasksAdded) +
                " added";
    }
    return line + ".\n";
}

}  // namespace

int mergeCommand(const std::vector<std::string>& inputs, const std::string& out, bool overwrite, byteSink& report,
                 byteSink& err, fileOps& files) {
    // This check ignores overwrite, so --force cannot turn an input into the output.
    for (const std::string& input : inputs) {
        if (namesSameFile(input, out)) {
            (void)err.write("lumbrel merge: OUT names the input " + input +
                            "; inputs are never written: choose a new file for the merged history\n");
            return 2;
        }
    }
    if (!overwrite && exists(out)) {
        (void)err.write("lumbrel merge: " + out + " exists; choose a new file, or add --force to replace it\n");
        return 2;
    }
    std::vector<ledger> loaded;
    loaded.reserve(inputs.size());
    for (const std::string& input : inputs) {
        // The first input that fails ends the command, before anything has been written.
        result<ledger> one = loadExisting(input, files);
        if (!one) {
            (void)err.write(loadFailure("merge", input, one.err(), factsOf(input)));
            return 1;
        }
        loaded.push_back(std::move(one.value()));
    }
    // The pointers are taken only after the last push_back, because a growing vector may move its
    // ledgers and leave earlier pointers dangling.
    std::vector<const ledger*> pointers;
    for (const ledger& l : loaded) {
        pointers.push_back(&l);
    }
    const mergeOutcome merged = mergeHistories(pointers);
    const std::string text = encodeHistory(merged.merged);
    if (status failed = replaceWholeFile(out, text, files); !failed.ok()) {
        (void)err.write("lumbrel merge: could not write " + out + ": " + failed.error().text + "\n");
        return 1;
    }
    std::string said;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        said += describe(inputs[i], merged.counts[i], i == 0);
    }
    said += "Wrote " + out + ": " + counted(merged.merged.Tasks.size(), "task", "tasks") + ", " +
            counted(merged.merged.History.size(), "span", "spans") + ".\n";
    (void)report.write(said);
    return 0;
}

}  // namespace lumbrel
