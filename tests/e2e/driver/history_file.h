#pragma once
// The program's history file, watched from outside.
//
// Under Wine the program cannot replace a file that the test holds open, even for the moment of
// a read, and a failed save shows an error box. The program saves at once after a user action
// and otherwise at most every five seconds, measured from the end of its last save. So while it
// runs, the test reads the file only right after it has seen a new save: the next one is then
// either its own doing or seconds away.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

class historyFile {
public:
    explicit historyFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The text of the next save after the last one this watcher saw; none when no save came in time.
    std::optional<std::string> nextSave(milliseconds timeout = defaultTimeout);

    // Parses each new save until `wanted` holds for it; gives that ledger, or none at the deadline.
    std::optional<nlohmann::json> waitFor(const std::function<bool(const nlohmann::json&)>& wanted,
                                          milliseconds timeout = defaultTimeout);

    // Reads the file now. Safe only while the program cannot save: it has ended, or it has no
    // session and no failed save to retry.
    std::optional<std::string> bytesNow();

    // Whether the file was written since the last save this watcher saw.
    bool changed() const;

private:
    std::filesystem::path path_;
    std::optional<fileStamp> seen_;
};

std::optional<nlohmann::json> parseLedger(const std::string& text);

}  // namespace lumbrel::e2e
