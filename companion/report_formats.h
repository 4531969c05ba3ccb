#pragma once
// The three reports in the forms scripts read: JSON and CSV of the same rows the text shows.
//
// JSON, one object (durations are seconds as numbers, to the millisecond; instants RFC 3339 in
// the local zone; dates YYYY-MM-DD local):
//   view           "hours", "apps" or "activity"
//   start, end     the period or range: its first instant and the instant after it
//   activeSeconds, idleSeconds   the totals of the whole period
//   hours:    days   [{date, activeSeconds, idleSeconds}] one per day that has begun
//             tasks  [{name, activeSeconds}] longest first, ties by name
//   apps:     apps   [{name, activeSeconds}] longest first, ties by name
//   activity: spans  [{start, end, seconds, kind, taskId, task, app}] newest first, at most 200,
//                    clipped to the period; task is "General tracking" for general tracking
//
// CSV, LF line ends, text fields guarded against spreadsheet formulas as in the export:
//   hours:    Section,Name,Seconds  with a "Day" row per day (Name the date), then "Task" rows
//   apps:     Application,Seconds
//   activity: Start,End,Seconds,Task,Application,Status  (the export's columns, newest first)

#include <string>

#include "companion/report_range.h"
#include "ledger/ledger.h"
#include "ledger/reports.h"

namespace lumbrel {

std::string reportJson(const spanView& spans, const reportRange& range, reportView view);
std::string reportCsv(const spanView& spans, const reportRange& range, reportView view);

}  // namespace lumbrel
