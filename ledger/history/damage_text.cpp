/*
 * Turns the counts of a rescued history into sentences for the user. The losses are told in a
 * fixed order: the cut-off end, the days, the undated records, the tasks, the corrections. A kind
 * adds its line only when it happened, and small helpers settle the wording of dates and of
 * singular and plural.
 */
#include "ledger/history/damage_text.h"

#include "ledger/time/date_text.h"
#include "ledger/time/instant.h"

namespace lumbrel {

namespace {

// A few days are told one by one; a file broken on many days is told as a count after them.
constexpr std::size_t daysTold = 10;

std::string dayText(calendarDate d, int currentYear) {
    std::string text = monthAndDay(d.month, d.day);
    if (d.year != currentYear) {
        text += ", " + std::to_string(d.year);
    }
    return text;
}

// The year is judged in local time: a moment just after midnight UTC on January 1 still belongs to
// the old year west of Greenwich.
std::string momentText(const instant& t, int currentYear) {
    const instant local = toLocal(t);
    const civil c = civilOf(local);
    if (c.year == currentYear) {
        return dayAndMinute(local);
    }
    const std::string text = dayAndMinute(local);  // "Mar 5 14:07": the year goes after the day
    // The last space is the one before the time: "Dec 31 23:30" is split at 6 and becomes "Dec 31,
    // 2024 23:30".
    const std::size_t space = text.rfind(' ');
    return text.substr(0, space) + ", " + std::to_string(c.year) + text.substr(space);
}

std::string records(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " record" : " records");
}

std::string isOrAre(std::size_t n) {
    return n == 1 ? " is broken." : " are broken.";
}

}  // namespace

std::vector<std::string> damageInWords(const rescueOutcome& rescued, int currentYear) {
    std::vector<std::string> lines;
    if (rescued.cutOff) {
        lines.push_back(rescued.lastHeld
                            ? "The file ends at " + momentText(*rescued.lastHeld, currentYear) +
                                  ": nothing after that is in it."
                            : "The file ends before its first complete span: no tracked time is in it.");
    }
    std::size_t toldDays = 0;
    std::size_t laterRecords = 0;
    std::size_t laterDays = 0;
    for (const lostDay& d : rescued.lostByDay) {
        // The first ten days get a line each and the rest are summed: 12 days, the last two with 3
        // and 4 broken records, end in "7 more records of 2 other days are broken."
        if (toldDays++ < daysTold) {
            lines.push_back(records(d.records) + " of " + dayText(d.day, currentYear) + isOrAre(d.records));
        } else {
            laterRecords += d.records;
            ++laterDays;
        }
    }
    if (laterDays > 0) {
        lines.push_back(std::to_string(laterRecords) + " more " + (laterRecords == 1 ? "record" : "records") +
                        " of " + std::to_string(laterDays) + (laterDays == 1 ? " other day" : " other days") +
                        isOrAre(laterRecords));
    }
    if (rescued.lostUndated > 0) {
        lines.push_back(records(rescued.lostUndated) + " with no readable date" + isOrAre(rescued.lostUndated));
    }
    if (rescued.lostTasks > 0) {
        lines.push_back(std::to_string(rescued.lostTasks) + (rescued.lostTasks == 1 ? " task record" : " task records") +
                        isOrAre(rescued.lostTasks));
    }
    if (rescued.lostCorrections > 0) {
        lines.push_back(std::to_string(rescued.lostCorrections) +
                        (rescued.lostCorrections == 1 ? " record of a correction" : " records of corrections") +
                        isOrAre(rescued.lostCorrections));
    }
    if (lines.empty()) {
        lines.push_back("The file is damaged between its records: every task and span in it can be recovered.");
    }
    return lines;
}

}  // namespace lumbrel
