/*
 * Names the backups kept beside a history, reads dates back out of such names, and decides from
 * names alone how backups are ordered and which are thinned. backupDate() is the strict parser the
 * rest leans on: backupsToRemove() considers only names it accepts, while backupsByDate() goes
 * through backupKeyOf(), which also takes names with a time after the date. Nothing here touches
 * the disk; callers pass in the file names and today's date.
 */
#include "ledger/history/backups.h"

#include <algorithm>
#include <map>

#include "ledger/history/store.h"
#include "ledger/time/date_text.h"

namespace lumbrel {

namespace {

constexpr std::string_view prefix = "history ";
constexpr std::string_view suffix = ".json";

// The last separator in the path wins, so a path written with forward slashes keeps them; a bare
// file name has none and gets the platform's.
char separatorOf(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? nativeSeparator() : path[at];
}

int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Calendar days since 1970-01-01.
std::int64_t dayNumber(calendarDate d) { return daysFromCivil(d.year, d.month, d.day); }

}  // namespace

calendarDate localDateOf(const instant& t) {
    const civil c = civilOf(toLocal(t));
    return {static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day)};
}

std::string isoDate(calendarDate d) { return isoDateText(civil{.year = d.year, .month = d.month, .day = d.day}); }

std::string backupFolder(const std::string& historyPath) { return besideFile(historyPath, "Backups"); }

std::string backupFileName(calendarDate d) { return std::string(prefix) + isoDate(d) + std::string(suffix); }

std::string inBackupFolder(const std::string& historyPath, std::string_view fileName) {
    return backupFolder(historyPath) + separatorOf(historyPath) + std::string(fileName);
}

std::string backupPath(const std::string& historyPath, calendarDate d) {
    return inBackupFolder(historyPath, backupFileName(d));
}

std::optional<calendarDate> backupDate(std::string_view name) {
    // The exact length, 8 + 10 + 5 = 23 characters, is checked first, so the fixed positions read
    // below all exist.
    if (name.size() != prefix.size() + 10 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view date = name.substr(prefix.size(), 10);
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        if (p > 0 && date[at++] != '-') {
            return std::nullopt;
        }
        // Walks fixed widths of 4, 2 and 2 digits, with `at` running on across the dashes:
        // "2025-03-05" gives 2025, 3 and 5.
        for (int k = 0; k < widths[p]; ++k, ++at) {
            if (date[at] < '0' || date[at] > '9') {
                return std::nullopt;
            }
            parts[p] = parts[p] * 10 + (date[at] - '0');
        }
    }
    const calendarDate d{parts[0], parts[1], parts[2]};
    // The month's range is tested before daysIn(), which uses it as an array index.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month)) {
        return std::nullopt;
    }
    return d;
}

namespace {

// A backup's name without ".json" sorts as its age among the others, and its date; none for a name
// of neither backup form.
struct backupKey {
    // Compared as text, a string sorts before its own extensions, so "history 2025-03-05" is older
    // than "history 2025-03-05 101500". With ".json" left on, the character after the date would
    // be '.' against ' ', and the daily backup would come out newer.
    std::string order;
    calendarDate date;
};

std::optional<backupKey> backupKeyOf(std::string_view name) {
    constexpr std::size_t dailyLength = prefix.size() + 10 + suffix.size();
    if (name.size() < dailyLength || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    // Rebuilds the daily name from the first 18 characters, so that backupDate() does all the date
    // checking for both forms.
    const auto date = backupDate(std::string(name.substr(0, dailyLength - suffix.size())) + std::string(suffix));
    if (!date) {
        return std::nullopt;
    }
    // After the date: nothing (daily), or " HHMMSS" and perhaps " (n)" (before a correction).
    const std::string_view rest = name.substr(dailyLength - suffix.size(), name.size() - dailyLength);
    // The size test must come first: it keeps rest[0] and begin() + 7 within the text.
    const bool correction = rest.size() >= 7 && rest[0] == ' ' &&
                            std::all_of(rest.begin() + 1, rest.begin() + 7, [](char c) { return c >= '0' && c <= '9'; }) &&
                            (rest.size() == 7 || rest.substr(7).starts_with(" ("));
    if (!rest.empty() && !correction) {
        return std::nullopt;
    }
    return backupKey{std::string(name.substr(0, name.size() - suffix.size())), *date};
}

}  // namespace

datedBackups backupsByDate(const std::vector<std::string>& fileNames, calendarDate today) {
    std::vector<std::pair<std::string, std::string>> past;  // order, name
    datedBackups sorted;
    for (const std::string& name : fileNames) {
        if (const auto key = backupKeyOf(name)) {
            if (key->date > today) {
                sorted.future.push_back(name);
            } else {
                past.emplace_back(key->order, name);
            }
        }
    }
    std::sort(past.begin(), past.end(), std::greater<>());
    for (auto& [order, name] : past) {
        sorted.newestFirst.push_back(std::move(name));
    }
    std::sort(sorted.future.begin(), sorted.future.end());
    return sorted;
}

std::vector<std::string> backupsToRemove(const std::vector<std::string>& fileNames, calendarDate today) {
    const std::int64_t todayNumber = dayNumber(today);
    // Months are numbered in one running count, so a year's turn needs no special case: March 2025
    // is 2025 * 12 + 2 = 24302, and the 12 months before it are 24290 (March 2024) to 24301.
    const int thisMonth = today.year * 12 + (today.month - 1);
    // The newest backup of each of the 12 months before this one.
    std::map<int, calendarDate> newestOfMonth;
    for (const std::string& name : fileNames) {
        if (const auto d = backupDate(name)) {
            const int month = d->year * 12 + (d->month - 1);
            if (month < thisMonth && month >= thisMonth - 12) {
                // try_emplace leaves an existing entry alone, so the maximum is taken against the
                // newest date found so far.
                calendarDate& newest = newestOfMonth.try_emplace(month, *d).first->second;
                newest = std::max(newest, *d);
            }
        }
    }
    std::vector<std::string> remove;
    for (const std::string& name : fileNames) {
        const auto d = backupDate(name);
        // Backups made before a correction fail the strict form as well, so thinning leaves them
        // in place.
        if (!d) {
            continue;
        }
        const std::int64_t age = todayNumber - dayNumber(*d);
        // On 20 March, 7 March has age 13 and stays, while 6 March has age 14 and goes on to the
        // month test. A future date has a negative age.
        if (age < 14) {
            continue;  // the last 14 days, and any dated after today
        }
        const int month = d->year * 12 + (d->month - 1);
        // The current month is not in the map, so its backups of 14 days or more are removed, even
        // the newest of them.
        if (const auto newest = newestOfMonth.find(month); newest != newestOfMonth.end() && newest->second == *d) {
            continue;
        }
        remove.push_back(name);
    }
    return remove;
}

}  // namespace lumbrel
