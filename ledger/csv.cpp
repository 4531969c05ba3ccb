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

// One record per write, into `record` reused across records.
status writeRecord(byteSink& out, std::string& record, std::initializer_list<std::string_view> fields) {
    record.clear();
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            record += ',';
        }
        first = false;
        appendField(record, field);
    }
    record += '\n';
    return out.write(record);
}

std::string seconds(duration length) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(length.count()) / 1e9);
    return text;
}

}  // namespace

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
    writeRecord(buffered, record, {"Start", "End", "Seconds", "Task", "Application", "Status"});
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            const entry& e = spans[i];
            const clippedSpan clipped = overlap(e, start, end);
            if (clipped.empty()) {
                continue;
            }
            writeRecord(buffered, record,
                        {formatRfc3339Seconds(toLocal(clipped.start)), formatRfc3339Seconds(toLocal(clipped.end)),
                         seconds(clipped.length()), spreadsheetText(label(e)), spreadsheetText(e.App), e.Kind});
        }
    }
    return buffered.flush();
}

}  // namespace lumbrel
