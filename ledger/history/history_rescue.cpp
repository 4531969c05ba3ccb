// Finds record objects by their own syntax wherever they are in the file, and has each one
// validated by the history reader itself, wrapped in a minimal history of its own: a record is
// kept exactly when the tracker would accept it. Hand-written because the scan must go on past
// damage, which no JSON reader does.
#include "ledger/history/history_rescue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <span>

#include "ledger/history/history_codec.h"
#include "ledger/text/unicode.h"
#include "ledger/time/instant.h"

namespace lumbrel {

namespace {

// Records are flat; the rest is room for unknown values, as in the strict reader.
constexpr int maxDepth = 64;

constexpr std::array<std::string_view, 6> rootKeys = {"version", "tasks", "history",
                                                      "current", "sessionstart", "nexttaskid"};
constexpr std::array<std::string_view, 3> taskKeys = {"id", "name", "weekly"};
constexpr std::array<std::string_view, 6> spanKeys = {"start", "end", "taskid", "taskname", "app", "kind"};
// A correction's own keys; it shares TaskID and TaskName with a span.
constexpr std::array<std::string_view, 4> correctionKeys = {"from", "to", "as", "made"};
constexpr std::array<std::string_view, 4> spanOnlyKeys = {"start", "end", "app", "kind"};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

struct member {
    std::string_view key;
    std::string_view value;  // empty until the value is whole
};

// A JSON syntax scanner that stops at the first byte that cannot continue the value, so that a
// stray brace in noise costs a few bytes, not a scan to the end of the file. Values are only
// delimited here; their meaning is the reader's business.
struct syntaxScan {
    std::string_view bytes;
    std::size_t at = 0;
    bool hitEnd = false;  // the value was still open when the bytes ran out

    bool atEnd() {
        if (at >= bytes.size()) {
            hitEnd = true;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (at < bytes.size() && isSpace(bytes[at])) {
            ++at;
        }
    }

    bool string(std::string_view* raw) {
        if (atEnd() || bytes[at] != '"') {
            return false;
        }
        const std::size_t begin = ++at;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            if (c == '"') {
                if (raw) {
                    *raw = bytes.substr(begin, at - begin);
                }
                ++at;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            at += c == '\\' ? 2 : 1;
        }
        return false;
    }

    bool literal(std::string_view word) {
        for (const char c : word) {
            if (atEnd() || bytes[at] != c) {
                return false;
            }
            ++at;
        }
        return true;
    }

    bool number() {
        const std::size_t begin = at;
        while (!atEnd() && isNumberByte(bytes[at])) {
            ++at;
        }
        // A number that runs into the end of the file may have lost digits.
        return !hitEnd && at > begin;
    }

    bool value(int depth) {
        skipSpace();
        if (atEnd()) {
            return false;
        }
        switch (bytes[at]) {
            case '"': return string(nullptr);
            case '{': return object(depth + 1, nullptr);
            case '[': return array(depth + 1);
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }

    // After an element or member: a comma goes on; `close` ends the container and sets `closed`.
    bool separator(char close, bool& closed) {
        skipSpace();
        if (atEnd()) {
            return false;
        }
        const char c = bytes[at++];
        closed = c == close;
        return closed || c == ',';
    }

    bool array(int depth) {
        if (depth > maxDepth) {
            return false;
        }
        ++at;
        skipSpace();
        if (!atEnd() && bytes[at] == ']') {
            ++at;
            return true;
        }
        for (;;) {
            bool closed = false;
            if (!value(depth) || !separator(']', closed)) {
                return false;
            }
            if (closed) {
                return true;
            }
        }
    }

    // From the opening brace at `at`; the members met are collected even when the object fails,
    // each with its value's text once that value is whole.
    bool object(int depth, std::vector<member>* members) {
        if (depth > maxDepth) {
            return false;
        }
        ++at;
        skipSpace();
        if (!atEnd() && bytes[at] == '}') {
            ++at;
            return true;
        }
        for (;;) {
            skipSpace();
            std::string_view key;
            if (!string(&key)) {
                return false;
            }
            if (members) {
                members->push_back({key, {}});
            }
            skipSpace();
            if (atEnd() || bytes[at] != ':') {
                return false;
            }
            ++at;
            skipSpace();
            const std::size_t valueStart = at;
            if (!value(depth)) {
                return false;
            }
            if (members) {
                members->back().value = bytes.substr(valueStart, at - valueStart);
            }
            bool closed = false;
            if (!separator('}', closed)) {
                return false;
            }
            if (closed) {
                return true;
            }
        }
    }
};

enum class objectKind { none, root, task, span, correction, mixed };

bool among(std::string_view folded, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), folded) != names.end();
}

// Keys match without regard to letter case, as the reader matches them.
objectKind classify(const std::vector<member>& members) {
    bool task = false;
    bool span = false;
    bool spanOnly = false;
    bool correction = false;
    for (const member& m : members) {
        const std::string folded = caseFold(m.key);
        if (among(folded, rootKeys)) {
            return objectKind::root;
        }
        task = task || among(folded, taskKeys);
        span = span || among(folded, spanKeys);
        spanOnly = spanOnly || among(folded, spanOnlyKeys);
        correction = correction || among(folded, correctionKeys);
    }
    if ((task && span) || (correction && (task || spanOnly))) {
        return objectKind::mixed;
    }
    if (correction) {
        return objectKind::correction;
    }
    return task ? objectKind::task : span ? objectKind::span : objectKind::none;
}

const char* nameOf(objectKind kind) {
    switch (kind) {
        case objectKind::task: return "task";
        case objectKind::span: return "span";
        case objectKind::correction: return "correction";
        case objectKind::none:
        case objectKind::root:
        case objectKind::mixed: break;
    }
    return "record";
}

// True when the object at `brace` is the value of the key "Current".
bool isOpenSpan(std::string_view bytes, std::size_t brace) {
    std::size_t i = brace;
    while (i > 0 && isSpace(bytes[i - 1])) --i;
    if (i == 0 || bytes[i - 1] != ':') return false;
    --i;
    while (i > 0 && isSpace(bytes[i - 1])) --i;
    if (i < 2 || bytes[i - 1] != '"') return false;
    const std::size_t keyEnd = i - 1;
    const std::size_t quote = bytes.rfind('"', keyEnd - 1);
    if (quote == std::string_view::npos) return false;
    return caseFold(bytes.substr(quote + 1, keyEnd - quote - 1)) == "current";
}

// The reader's message names the wrapper's list; the record stands alone here.
std::string withoutWrapperPath(std::string text) {
    for (const std::string_view prefix :
         {"Tasks[0].", "History[0].", "Corrections[0].", "Tasks[0]", "History[0]", "Corrections[0]"}) {
        if (text.starts_with(prefix)) {
            text.erase(0, prefix.size());
            if (text.starts_with(": ")) text.erase(0, 2);
            break;
        }
    }
    return text;
}

// The record validated by the history reader inside a history of its own.
status decodeRecord(std::string_view record, objectKind kind, ledger& into) {
    std::string wrapped = kind == objectKind::task         ? R"({"Version":1,"Tasks":[)"
                          : kind == objectKind::correction ? R"({"Version":1,"Corrections":[)"
                                                           : R"({"Version":1,"History":[)";
    wrapped += record;
    wrapped += "]}";
    into = ledger{};
    if (status failed = decodeHistory(wrapped, into); !failed.ok()) {
        return error{withoutWrapperPath(failed.error().text)};
    }
    return {};
}

std::optional<std::int64_t> integerIn(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct rootScalars {
    std::optional<std::int64_t> version;
    std::optional<std::int64_t> nextTaskId;
    bool endedEarly = false;  // the bytes ran out before the history was closed
};

// The top-level members up to the first damage: Version and NextTaskID when they are readable.
rootScalars readRootScalars(std::string_view bytes) {
    rootScalars found;
    syntaxScan s{bytes};
    s.skipSpace();
    if (s.atEnd() || bytes[s.at] != '{') {
        return found;
    }
    ++s.at;
    const auto stop = [&] {
        found.endedEarly = s.hitEnd;
        return found;
    };
    for (;;) {
        s.skipSpace();
        std::string_view key;
        if (!s.string(&key)) return stop();
        s.skipSpace();
        if (s.atEnd() || bytes[s.at] != ':') return stop();
        ++s.at;
        s.skipSpace();
        const std::size_t valueStart = s.at;
        if (!s.value(1)) return stop();
        const std::string folded = caseFold(key);
        const auto number = integerIn(bytes.substr(valueStart, s.at - valueStart));
        if (folded == "version" && number) found.version = number;
        if (folded == "nexttaskid" && number) found.nextTaskId = number;
        s.skipSpace();
        if (s.atEnd() || bytes[s.at] != ',') return stop();
        ++s.at;
    }
}

// The record's own Start and End, each when its text is whole and a time.
std::pair<std::optional<instant>, std::optional<instant>> timesOf(const std::vector<member>& members) {
    std::optional<instant> start;
    std::optional<instant> end;
    for (const member& m : members) {
        if (m.value.size() < 2 || m.value.front() != '"' || m.value.back() != '"') {
            continue;
        }
        const std::string folded = caseFold(m.key);
        if (folded == "start" || folded == "end") {
            std::optional<instant>& slot = folded == "start" ? start : end;
            if (!slot) {
                slot = parseRfc3339(m.value.substr(1, m.value.size() - 2));
            }
        }
    }
    return {start, end};
}

// The record's own Start, else its End, when that text is whole and a time.
std::optional<instant> timeOf(const std::vector<member>& members) {
    const auto [start, end] = timesOf(members);
    return start ? start : end;
}

// Broken records by local day. Noise breaks a record every few bytes, all dated by the same span
// before them: the day of the last instant is kept, so that the zone is asked once, not per record.
struct lossDays {
    std::map<calendarDate, std::size_t> count;
    std::optional<instant> lastWhen;
    calendarDate lastDay;

    void add(const instant& when) {
        if (!lastWhen || !(*lastWhen == when)) {
            lastWhen = when;
            lastDay = localDateOf(when);
        }
        ++count[lastDay];
    }
};

// Counts a broken record under the day it belongs to, for telling the loss in dates.
void dateLoss(lossDays& byDay, rescueOutcome& out, objectKind kind, const std::vector<member>& members,
              const std::optional<instant>& before) {
    if (kind == objectKind::task) {
        ++out.lostTasks;
        return;
    }
    if (kind == objectKind::correction) {
        ++out.lostCorrections;
        return;
    }
    // A record with no readable time lies, in a file kept in time order, after the span before it.
    std::optional<instant> when = timeOf(members);
    if (!when) {
        when = before;
    }
    if (when) {
        byDay.add(*when);
    } else {
        ++out.lostUndated;
    }
}

// Counts a lost record; lists it, with its reason made only then, while the list has room.
template <typename Reason>
void lose(rescueOutcome& out, std::size_t offset, objectKind kind, Reason reason) {
    ++out.lostRecords;
    if (out.losses.size() < listedLosses) {
        out.losses.push_back({offset, nameOf(kind), reason()});
    }
}

}  // namespace

rescueOutcome rescueHistory(std::string_view bytes) {
    rescueOutcome out;
    const rootScalars scalars = readRootScalars(bytes);
    if (scalars.version && *scalars.version != 1) {
        out.foreignVersion = scalars.version;
        return out;
    }
    ledger& l = out.recovered;
    std::optional<entry> open;
    ledger single;
    lossDays lostByDay;
    std::optional<instant> lastEnd;  // of the last span recovered, in the file's order
    // The time of the records lost since the last span recovered: from that span's End to the
    // next one's Start, widened to the lost records' own times where they can be read (a file
    // whose spans are out of time order).
    std::optional<std::pair<instant, instant>> loss;
    const auto widen = [&](const instant& t) {
        loss->first = t < loss->first ? t : loss->first;
        loss->second = loss->second < t ? t : loss->second;
    };
    const auto lostSpan = [&](const std::vector<member>& members) {
        if (!loss) {
            const instant from = lastEnd.value_or(instant::zero());
            loss.emplace(from, from);
        }
        const auto [start, end] = timesOf(members);
        for (const std::optional<instant>& t : {start, end}) {
            if (t) {
                widen(*t);
            }
        }
    };
    const auto recovered = [&](const entry& e) {
        if (loss) {
            widen(e.Start);
            out.lostRanges.push_back(*loss);
            loss.reset();
        }
        lastEnd = e.End;
    };
    out.cutOff = scalars.endedEarly;
    for (std::size_t brace = bytes.find('{'); brace != std::string_view::npos; brace = bytes.find('{', brace)) {
        syntaxScan s{bytes, brace};
        std::vector<member> members;
        const bool complete = s.object(1, &members);
        const objectKind kind = classify(members);
        if (kind == objectKind::root || (!complete && kind == objectKind::none)) {
            ++brace;  // look inside: the records are further on
            continue;
        }
        if (!complete) {
            lose(out, brace, kind, [&] {
                return s.hitEnd ? std::string("cut off by the end of the file") : "damaged at byte " + std::to_string(s.at);
            });
            if (s.hitEnd) {
                // Told as the end of the file, with nothing after it, rather than as one broken record.
                out.cutOff = true;
            } else {
                dateLoss(lostByDay, out, kind, members, lastEnd);
            }
            if (kind != objectKind::task && kind != objectKind::correction) {
                lostSpan(members);
            }
            ++brace;
            continue;
        }
        const std::string_view record = bytes.substr(brace, s.at - brace);
        const std::size_t next = s.at;
        if (kind == objectKind::mixed) {
            lose(out, brace, kind, [] { return std::string("holds fields of both a task and a span"); });
            dateLoss(lostByDay, out, kind, members, lastEnd);
            lostSpan(members);
        } else if (kind != objectKind::none) {
            if (status failed = decodeRecord(record, kind, single); !failed.ok()) {
                lose(out, brace, kind, [&] { return failed.error().text; });
                dateLoss(lostByDay, out, kind, members, lastEnd);
                if (kind == objectKind::span) {
                    lostSpan(members);
                }
            } else if (kind == objectKind::task) {
                l.Tasks.push_back(single.Tasks[0]);
            } else if (kind == objectKind::correction) {
                l.Corrections.push_back(single.Corrections[0]);
            } else if (isOpenSpan(bytes, brace)) {
                open = single.History[0];
                recovered(*open);
            } else {
                l.History.push_back(single.History[0]);
                recovered(l.History.back());
            }
        }
        brace = next;
    }
    // After a cut, and when no span could be read at all, everything after the last span is lost.
    const instant endOfTime = instant::utc(253402300799, 999'999'999);  // 9999-12-31T23:59:59.999999999Z
    if (loss || out.cutOff || !lastEnd) {
        out.lostRanges.emplace_back(loss ? loss->first : lastEnd.value_or(instant::zero()), endOfTime);
    }
    for (const auto& [day, records] : lostByDay.count) {
        out.lostByDay.push_back({day, records});
    }
    for (const entry& e : l.History) {
        out.lastHeld = out.lastHeld && *out.lastHeld >= e.End ? out.lastHeld : e.End;
    }
    if (open && (!out.lastHeld || *out.lastHeld < open->End)) {
        out.lastHeld = open->End;
    }

    l.Version = 1;
    if (open) {
        // Closed as loading closes it: at its own End, dropped when it has no length.
        l.Current = std::move(open);
        l.finish();
    }
    // Above every id in sight, so that no new task takes the id of one whose record was lost.
    std::int64_t next = std::max<std::int64_t>(scalars.nextTaskId.value_or(0), 0);
    for (const task& t : l.Tasks) next = std::max(next, t.ID);
    for (const entry& e : l.History) next = std::max(next, e.TaskID);
    l.NextTaskID = next;
    out.tasks = l.Tasks.size();
    out.spans = l.History.size();
    return out;
}

ledger withinRanges(const ledger& copy, const std::vector<std::pair<instant, instant>>& ranges) {
    ledger part;
    part.Version = copy.Version;
    part.Tasks = copy.Tasks;
    part.NextTaskID = copy.NextTaskID;
    part.Corrections = copy.Corrections;
    part.History.everHeld = copy.History.everHeld;
    // In time order and joined where they meet, so that the pieces come in time order, once each.
    std::vector<std::pair<instant, instant>> joined(ranges);
    std::sort(joined.begin(), joined.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (kept > 0 && !(joined[kept - 1].second < joined[i].first)) {
            joined[kept - 1].second = joined[kept - 1].second < joined[i].second ? joined[i].second : joined[kept - 1].second;
        } else {
            joined[kept++] = joined[i];
        }
    }
    joined.resize(kept);
    const spanView spans = copy.entries();
    for (const auto& [from, to] : joined) {
        for (const spanRange& range : spans.overlapping(from, to)) {
            for (std::size_t i = range.first; i < std::min(range.last, spans.size()); ++i) {
                entry e = spans[i];
                if (!(e.Start < to && from < e.End)) {
                    continue;
                }
                e.Start = e.Start < from ? from : e.Start;
                e.End = to < e.End ? to : e.End;
                part.History.push_back(e);
            }
        }
    }
    return part;
}

}  // namespace lumbrel
