// Hand-written rather than a CSV library: the export's bytes are fixed exactly (quoting on a
// leading Unicode White_Space character or a lone `\.`, LF record ends), which none reproduces.
#include "ledger/csv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    // One pass over the bytes: find_first_of looks each byte up in the set with a call of its own.
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    if (field == "\\.") {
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

// One record per write, into `record` reused across records; the fields are written as given.
status writeRecord(byteSink& out, std::string& record, std::initializer_list<std::string_view> writtenFields) {
    record.clear();
    bool first = true;
    for (const std::string_view field : writtenFields) {
        if (!first) {
            record += ',';
        }
        first = false;
        record += field;
    }
    record += '\n';
    return out.write(record);
}

// A field's written text (spreadsheet guard and quotes), kept for the next record: task names,
// applications and kinds repeat from span to span.
class repeatedField {
public:
    explicit repeatedField(bool guarded) : guarded_(guarded) {}

    std::string_view of(std::string_view value) {
        if (!valid_ || value != value_) {
            value_.assign(value);
            text_.clear();
            appendField(text_, guarded_ ? spreadsheetText(value) : value_);
            valid_ = true;
        }
        return text_;
    }

private:
    bool guarded_;
    bool valid_ = false;
    std::string value_;
    std::string text_;
};

// The written field of an instant's local time, to the second. A span's end is most often the next
// one's start, so the last two texts are kept; a text returned stays valid through the next call.
class localSeconds {
public:
    const std::string& of(const instant& t) {
        for (slot& s : slots_) {
            if (s.valid && s.unixSeconds == t.unixSeconds && s.nanos == t.nanos) {
                last_ = &s;
                return s.text;
            }
        }
        slot& s = last_ == &slots_[0] ? slots_[1] : slots_[0];
        s = slot{true, t.unixSeconds, t.nanos, {}};
        appendField(s.text, formatRfc3339Seconds(toLocal(t)));
        last_ = &s;
        return s.text;
    }

private:
    struct slot {
        bool valid = false;
        std::int64_t unixSeconds = 0;
        std::int32_t nanos = 0;
        std::string text;
    };
    slot slots_[2];
    const slot* last_ = nullptr;
};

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

// "%.3f" of the length in seconds as a double. Whole milliseconds by integer arithmetic where the
// double's rounding cannot decide otherwise: the nanoseconds beyond the millisecond lie far from
// the half, and the double is exact to far better than that at these lengths.
std::string csvSeconds(duration length) {
    constexpr std::int64_t nanosPerMilli = 1'000'000;
    constexpr std::int64_t margin = 1'000;               // ns, far beyond the double's error below
    constexpr std::int64_t exactBelow = 1'000'000'000'000'000;  // ns: under 12 days' worth of error margin
    const std::int64_t nanos = length.count();
    const std::int64_t beyond = nanos % nanosPerMilli;
    if (nanos >= 0 && nanos < exactBelow && std::abs(beyond - nanosPerMilli / 2) > margin) {
        const std::int64_t millis = nanos / nanosPerMilli + (beyond > nanosPerMilli / 2 ? 1 : 0);
        std::string text = std::to_string(millis / 1000);
        const auto fraction = static_cast<int>(millis % 1000);
        text += '.';
        text += static_cast<char>('0' + fraction / 100);
        text += static_cast<char>('0' + fraction / 10 % 10);
        text += static_cast<char>('0' + fraction % 10);
        return text;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nanos) / 1e9);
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
    localSeconds localTexts;
    repeatedField tasks(true);
    repeatedField apps(true);
    repeatedField kinds(false);
    std::string length;
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            const entry& e = spans[i];
            const clippedSpan clipped = overlap(e, start, end);
            if (clipped.empty()) {
                continue;
            }
            const std::string& from = localTexts.of(clipped.start);
            length.clear();
            appendField(length, csvSeconds(clipped.length()));
            writeRecord(buffered, record,
                        {from, localTexts.of(clipped.end), length, tasks.of(label(e)), apps.of(e.App), kinds.of(e.Kind)});
        }
    }
    return buffered.flush();
}

}  // namespace lumbrel
