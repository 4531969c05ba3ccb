// Hand-written rather than a CSV library: the export's bytes are fixed exactly (quoting on a
// leading Unicode White_Space character or a lone `\.`, LF record ends), which none reproduces.
#include "ledger/csv.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ledger/time/local_seconds_text.h"
#include "ledger/periods.h"
#include "ledger/text/text_slot.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

constexpr std::size_t writeBufferSize = 4096;

bool needsQuotes(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    // One pass over the bytes: find_first_of looks each byte up in the set with a call of its own.
    // A tab is quoted too: a spreadsheet told to split at tabs as well as commas (a common choice
    // in its import dialog) would otherwise start a new cell there, and what follows the tab would
    // stand first in it, unguarded.
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || c == '\t') {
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

// A text field's written text (spreadsheet guard and quotes), kept for the next records: task
// names, applications and kinds repeat from span to span, a few dozen of each through a month.
class repeatedField {
public:
    std::string_view of(std::string_view value) {
        slot& s = slots_[textSlot<slotBits>(value)];
        if (!s.used || s.value != value) {
            s.used = true;
            s.value.assign(value);
            s.text.clear();
            appendField(s.text, spreadsheetText(value));
        }
        return s.text;
    }

private:
    static constexpr int slotBits = 6;
    struct slot {
        bool used = false;
        std::string value;
        std::string text;
    };
    std::array<slot, std::size_t{1} << slotBits> slots_;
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
        s.valid = true;
        s.unixSeconds = t.unixSeconds;
        s.nanos = t.nanos;
        s.text.clear();
        // Digits, '-', ':', 'T', '+' and 'Z' only: the text never needs quotes.
        texts_.append(s.text, t);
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
    localSecondsText texts_;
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
                          csvSeconds(clipped.length()), spreadsheetText(label(e)), spreadsheetText(e.App), spreadsheetText(kindText(e.Kind))});
}

// "%.3f" of the length in seconds as a double. Whole milliseconds by integer arithmetic where the
// double's rounding cannot decide otherwise: the nanoseconds beyond the millisecond lie far from
// the half, and the double is exact to far better than that at these lengths.
void appendCsvSeconds(std::string& out, duration length) {
    constexpr std::int64_t nanosPerMilli = 1'000'000;
    constexpr std::int64_t margin = 1'000;               // ns, far beyond the double's error below
    constexpr std::int64_t exactBelow = 1'000'000'000'000'000;  // ns: under 12 days' worth of error margin
    const std::int64_t nanos = length.count();
    const std::int64_t beyond = nanos % nanosPerMilli;
    if (nanos >= 0 && nanos < exactBelow && std::abs(beyond - nanosPerMilli / 2) > margin) {
        const std::int64_t millis = nanos / nanosPerMilli + (beyond > nanosPerMilli / 2 ? 1 : 0);
        char text[24];
        char* end = text + sizeof text;
        char* at = end;
        std::int64_t rest = millis;
        for (int k = 0; k < 3; ++k) {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        *--at = '.';
        do {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        out.append(at, static_cast<std::size_t>(end - at));
        return;
    }
    char text[48];
    const int written = std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nanos) / 1e9);
    out.append(text, static_cast<std::size_t>(written > 0 ? written : 0));
}

std::string csvSeconds(duration length) {
    std::string text;
    appendCsvSeconds(text, length);
    return text;
}

namespace {

bool startsFormula(char c) {
    // Tab and carriage return as well (OWASP's list): a spreadsheet may pass over them and read
    // the formula sign behind.
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Many locales' spreadsheets split a CSV at semicolons, and import dialogs offer tabs: what
// follows either then begins a cell of its own, however the field was quoted. Split so, a quoted
// field no longer holds its line breaks either: what follows one begins a row.
bool beginsCell(char c) { return c == ';' || c == '\t' || c == '\r' || c == '\n'; }

// A double quote there opens a quoted cell to such a spreadsheet, which drops it (and its doubling
// by the CSV's own quoting) and evaluates what follows.
bool needsGuardAt(std::string_view text, std::size_t i) {
    if (i == 0) {
        return startsFormula(text[0]);
    }
    return beginsCell(text[i - 1]) && (startsFormula(text[i]) || text[i] == '"');
}

}  // namespace

std::string spreadsheetText(std::string_view text) {
    std::size_t guards = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (needsGuardAt(text, i)) {
            ++guards;
        }
    }
    if (guards == 0) {
        return std::string(text);
    }
    std::string guarded;
    guarded.reserve(text.size() + guards);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (needsGuardAt(text, i)) {
            guarded += '\'';
        }
        guarded += text[i];
    }
    return guarded;
}

namespace {

// Writes the whole blocks gathered in `records` (and with `all`, the rest too), keeping what is
// left for the next call.
status writeBlocks(byteSink& out, std::string& records, bool all) {
    std::size_t written = 0;
    status failure;
    while (failure.ok() && records.size() - written >= writeBufferSize) {
        failure = out.write(std::string_view(records).substr(written, writeBufferSize));
        written += writeBufferSize;
    }
    if (failure.ok() && all && written < records.size()) {
        failure = out.write(std::string_view(records).substr(written));
        written = records.size();
    }
    records.erase(0, written);
    return failure;
}

}  // namespace

status makeCSV(byteSink& out, const spanView& spans, const instant& start, const instant& end) {
    // Records are gathered here and written in blocks of writeBufferSize: one copy and one check
    // per block rather than per record. The first failed write ends the export.
    std::string records;
    records.reserve(2 * writeBufferSize);
    appendSpanCsvHeader(records);
    localSeconds localTexts;
    repeatedField tasks;
    repeatedField apps;
    // A kind is one of four words only in a history the tracker wrote; a file from elsewhere may
    // hold any text there, and it reaches the spreadsheet like a name does.
    repeatedField kinds;
    for (const spanRange& range : spans.overlapping(start, end)) {
        for (std::size_t i = range.first; i < range.last; ++i) {
            const entry& e = spans[i];
            const clippedSpan clipped = overlap(e, start, end);
            if (clipped.empty()) {
                continue;
            }
            records += localTexts.of(clipped.start);
            records += ',';
            records += localTexts.of(clipped.end);
            records += ',';
            // Digits, '.' and a sign only: the text never needs quotes.
            appendCsvSeconds(records, clipped.length());
            records += ',';
            records += tasks.of(label(e));
            records += ',';
            records += apps.of(e.App);
            records += ',';
            records += kinds.of(kindText(e.Kind));
            records += '\n';
            if (records.size() >= writeBufferSize) {
                if (status failed = writeBlocks(out, records, false); !failed.ok()) {
                    return failed;
                }
            }
        }
    }
    return writeBlocks(out, records, true);
}

}  // namespace lumbrel
