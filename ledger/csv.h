#pragma once
// CSV export of spans clipped to a period.

#include <initializer_list>
#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/time/instant.h"
#include "ledger/ledger.h"
#include "ledger/periods.h"
#include "ledger/base/result.h"

namespace lumbrel {

// An apostrophe before = + - @ tab or carriage return where it begins the text, and before those
// and a double quote where it follows a `;`, a tab or a line break, so spreadsheets read text, not
// formulas, whichever of comma, semicolon or tab they split at. Every text field of every CSV the system
// writes goes through it.
std::string spreadsheetText(std::string_view text);

// One record: the fields quoted where needed, joined by commas, ended by LF.
void appendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields);

// The record of one span clipped to a period, in the columns of appendSpanCsvHeader.
void appendSpanRecord(std::string& out, const entry& e, const clippedSpan& clipped);
void appendSpanCsvHeader(std::string& out);

// A length in seconds with "%.3f", as the Seconds column.
std::string csvSeconds(duration length);
void appendCsvSeconds(std::string& out, duration length);

// Header "Start,End,Seconds,Task,Application,Status" and one record per span with a non-empty
// overlap, LF line ends, written through a 4096-byte buffer. Gives the first write error.
status makeCSV(byteSink& out, const spanView& spans, const instant& start, const instant& end);

}  // namespace lumbrel
