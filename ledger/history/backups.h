#pragma once
// The Backups folder beside the history: the names its backups carry, and which of them are kept.
// A backup is "Backups\history YYYY-MM-DD.json", dated by the local day it was made for; every
// program that keeps a copy of the history there names it this way, so that thinning finds it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/time/instant.h"

namespace lumbrel {

struct calendarDate {
    int year = 1;
    int month = 1;
    int day = 1;
    auto operator<=>(const calendarDate&) const = default;
};

// The local date of `t`.
calendarDate localDateOf(const instant& t);
// "YYYY-MM-DD"
std::string isoDate(calendarDate d);

// "Backups" beside the history file, joined with the history path's own separator.
std::string backupFolder(const std::string& historyPath);
// "history YYYY-MM-DD.json"
std::string backupFileName(calendarDate d);
// The backup of day `d` of the history at `historyPath`.
std::string backupPath(const std::string& historyPath, calendarDate d);
// A file inside the Backups folder of `historyPath`.
std::string inBackupFolder(const std::string& historyPath, std::string_view fileName);
// The date a file name of exactly the backups' form names; none for any other name (other
// letters, spacing or digits, a date that does not exist).
std::optional<calendarDate> backupDate(std::string_view fileName);

// The backups among the file names of a Backups folder, by the date and time in their names: the
// daily ones ("history 2025-03-05.json") and those kept before a correction ("history 2025-03-05
// 101500.json", "history 2025-03-05 101500 (2).json", ...). A day's daily backup is older than
// the corrections of that day, which were made after it.
struct datedBackups {
    std::vector<std::string> newestFirst;  // dated today or before
    // Dated after today: made while the clock was set wrong, or put there by hand. Never taken for
    // the newest, whatever year they name, and never removed: the clock may be the one that is wrong.
    std::vector<std::string> future;
};
datedBackups backupsByDate(const std::vector<std::string>& fileNames, calendarDate today);

// Of the file names in a Backups folder, those that thinning removes on `today`: backups dated
// before the last 14 days (today included) that are not the newest of their calendar month among
// the 12 months before the current one. Any name not of the backups' form is never among them,
// nor a backup dated after today (a clock set back later must not cost the backups it made).
std::vector<std::string> backupsToRemove(const std::vector<std::string>& fileNames, calendarDate today);

}  // namespace lumbrel
