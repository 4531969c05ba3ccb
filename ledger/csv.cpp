// Hand-written rather than a CSV library: the export's bytes are fixed exactly (quoting on a
// leading Unicode White_Space character or a lone `\.`, LF record ends), which none reproduces.
#include "ledger/csv.h"

#include <cstdio>
#include <initializer_list>

#include "ledger/buffered_sink.h"
#include "ledger/periods.h"
#include "ledger/unicode.h"

namespace lumbrel {

namespace {

constexpr std::size_t writeBufferSize = 4096;

bool needsQuotes(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    if (field.find_first_of(",\"\r\n") != std::string_view::npos || field == "\\.") {
        return true;
    }
    std::size_t first = 0;
    return isWhiteSpace(nextCodePoint(field, first));
}

void appendField(std::string& record, std::string_view field) {
    if (!needsQuotes(field)) {
        record += field;
        return;
    }
    record += '"';
    for (const char c : field) {
        if (c == '"') {
            record += '"';
        }
        record += c;
    }
    record += '"';
}

}  // namespace

void appendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendField(out, field);
    }
    out += '\n';
}

void appendSpanCsvHeader(std::string& out) {
    appendCsvRecord(out, {"Start", "End", "Seconds", "Task", "Application", "Status"});
}

void appendSpanRecord(std::string& out, const entry& e, const clippedSpan& clipped) {
    appendCsvRecord(out, {formatRfc3339Seconds(toLocal(clipped.start)), formatRfc3339Seconds(toLocal(clipped.end)),
                          csvSeconds(clipped.length()), spreadsheetText(label(e)), spreadsheetText(e.App), e.Kind});
}

std::string csvSeconds(duration length) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(length.count()) / 1e9);
    return text;
}

std::string spreadsheetText(std::string_view text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
        std::string guarded;
        guarded.reserve(text.size() + 1);
        guarded += '\'';
        guarded += text;
        return guarded;
    }
    return std::string(text);
}

status makeCSV(byteSink& out, const spanView& spans, const instant& start, const instant& end) {
    bufferedSink buffered(out, writeBufferSize);
    std::string record;
    // A failed write is kept by the buffer, which then ignores the rest; flush() reports it.
    appendSpanCsvHeader(record);
    buffered.write(record);
    for (const entry& e : spans) {
        const clippedSpan clipped = overlap(e, start, end);
        if (clipped.empty()) {
            continue;
        }
        record.clear();
        appendSpanRecord(record, e, clipped);
        buffered.write(record);
    }
    return buffered.flush();
}

}  // namespace lumbrel
