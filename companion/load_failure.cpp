/*
 * Picks one message for a failed load by testing the facts about the path first, then the error,
 * and ending with a general message that quotes the error. The first match wins, so the order of
 * the tests matters. Several tests compare the error's wording, so a change to those texts where
 * they are produced must be repeated here.
 */
#include "companion/load_failure.h"

#include <filesystem>

#include "companion/user_history.h"

namespace lumbrel {

namespace {

// Going through u8string marks the bytes as UTF-8; a plain string would be read in the system's
// narrow encoding on Windows.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// "at line 1, column 23" from the JSON reader's "parse error at line 1, column 23: syntax error ...".
std::string whereDamaged(std::string_view text) {
    constexpr std::string_view marker = "parse error at ";
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    text.remove_prefix(at + marker.size() - 3);  // keeps "at "
    // Stops before the next colon; without one, find gives npos and the rest of the text is kept.
    return std::string(text.substr(0, text.find(':')));
}

}  // namespace

// Errors go into failed instead of being thrown, and then both facts stay false, so loadFailure
// decides by the error alone.
pathFacts factsOf(const std::string& path) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(fsPath(path), failed);
    pathFacts facts;
    facts.folder = !failed && std::filesystem::is_directory(status);
    facts.empty = !failed && std::filesystem::is_regular_file(status) && std::filesystem::file_size(fsPath(path), failed) == 0 && !failed;
    return facts;
}

std::string loadFailure(std::string_view command, const std::string& path, const error& e, const pathFacts& facts) {
    const std::string start = "lumbrel " + std::string(command) + ": ";
    constexpr std::string_view reading = "reading history: ";
    if (facts.folder) {
        // The separator follows the path's own style: "data/" gets none, "C:\data" gets a
        // backslash and "data" gets a slash.
        return start + path + " is a folder, not a history file. Name the file itself, such as " + path +
               (path.ends_with("/") || path.ends_with("\\") ? "" : path.find('\\') != std::string::npos ? "\\" : "/") +
               "history.json.\n";
    }
    // Comes before the damage test because repair could rescue nothing from a file of no bytes.
    if (facts.empty) {
        return start + path + " is empty: it holds no history. Check the name, or put a copy of the history " +
               "(a backup) in its place.\n";
    }
    if (e.text.starts_with("no file at ")) {
        return start + "no file at " + path + ". Check the name, or leave HISTORY out to read the tracker's own " +
               "history.\n";
    }
    if (accessDenied(e)) {
        return start + path + " may not be read: this user has no rights to it. Ask its owner for them, or copy " +
               "it into a folder of your own and name the copy.\n";
    }
    if (e.text == "unrecognized history file version") {
        return start + path + " was written by another version of the tracker, which this lumbrel cannot read. " +
               "Use the lumbrel that came with that tracker.\n";
    }
    if (e.text.starts_with(reading)) {
        return start + path + " is damaged (" + whereDamaged(std::string_view(e.text).substr(reading.size())) +
               "). Run 'lumbrel repair " + path + " recovered.json' to rescue what it holds.\n";
    }
    return start + path + " could not be read (" + e.text + "). Check the file and try again.\n";
}

}  // namespace lumbrel
