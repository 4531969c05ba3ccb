#include "ledger/history/merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ledger/correction.h"
#include "ledger/span_order.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// A moment by its wall clock alone: spans read from files carry no monotonic reading, and two
// files' spans are compared as the moments they name, whatever zone each was written in.
struct moment {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;
    auto operator<=>(const moment&) const = default;
};

moment momentOf(const instant& t) { return {t.unixSeconds, t.nanos}; }

// Which kind wins where spans of different files overlap; kinds a file may hold beyond the four
// named ones lose to all of them.
constexpr int rankCount = 5;
int rankOf(spanKind k) {
    switch (k) {
        case spanKind::active: return 4;
        case spanKind::paused: return 3;
        case spanKind::idle: return 2;
        case spanKind::away: return 1;
        case spanKind::none: return 0;
    }
    return 0;
}

// Task ids of one file as the result knows them.
// A task matched by name in another spelling ("work" for "Work") takes the result's spelling.
class idMap {
public:
    void set(std::int64_t from, std::int64_t to, const std::string* spelling = nullptr) {
        map_[from] = {to, spelling ? internedText(*spelling) : internedText(), spelling != nullptr};
        last_ = nullptr;
    }
    std::int64_t operator()(std::int64_t id) const { return find(id).id; }
    // The span's task id and name as the result has them.
    void apply(entry& e) const {
        const target& t = find(e.TaskID);
        e.TaskID = t.id;
        if (t.respelt) {
            e.TaskName = t.name;
        }
    }
    const internedText* spelling(std::int64_t id) const {
        const target& t = find(id);
        return t.respelt ? &t.name : nullptr;
    }

private:
    struct target {
        std::int64_t id = 0;
        internedText name;
        bool respelt = false;
    };
    const target& find(std::int64_t id) const {
        if (id != lastFrom_ || !last_) {
            const auto found = map_.find(id);
            lastFrom_ = id;
            unmapped_.id = id;
            last_ = found == map_.end() ? &unmapped_ : &found->second;
        }
        return *last_;
    }
    std::unordered_map<std::int64_t, target> map_;
    mutable std::int64_t lastFrom_ = 0;
    mutable const target* last_ = nullptr;
    mutable target unmapped_;
};

// One input's spans: the closed ones, then its open span taken closed at its last sample (as
// loading closes it: kept only when it lasted). Indexed as the file holds them (raw) and as they
// take part in the merge: with every correction applied and task ids as the result numbers them.
struct inputSpans {
    const ledger* from = nullptr;
    std::size_t rawCount = 0;
    std::size_t count = 0;
    bool withOpen = false;
    idMap ids;
    // A span that corrections changed: the pieces (with the result's task ids) that stand at
    // `index` and after it in place of the file's span `raw`. In order of both.
    struct patch {
        std::size_t raw = 0;
        std::size_t index = 0;
        std::vector<entry> pieces;
    };
    std::vector<patch> patches;

    explicit inputSpans(const ledger& l) : from(&l), rawCount(l.History.size()) {
        if (l.Current && l.Current->Start < l.Current->End) {
            withOpen = true;
            ++rawCount;
        }
        count = rawCount;
    }
    entry raw(std::size_t i) const { return i < from->History.size() ? from->History[i] : *from->Current; }
    instant rawStart(std::size_t i) const {
        return i < from->History.size() ? from->History.startOf(i) : from->Current->Start;
    }

    entry operator[](std::size_t i) const {
        const auto [p, at] = locate(i);
        if (p) {
            return p->pieces[at];
        }
        entry e = raw(at);
        ids.apply(e);
        return e;
    }
    instant startOf(std::size_t i) const {
        const auto [p, at] = locate(i);
        return p ? p->pieces[at].Start : rawStart(at);
    }

private:
    // The patch whose pieces hold index `i` and the piece's place in it, or none and the raw index.
    std::pair<const patch*, std::size_t> locate(std::size_t i) const {
        if (patches.empty() || i < patches.front().index) {
            return {nullptr, i};
        }
        const auto after = std::upper_bound(patches.begin(), patches.end(), i,
                                            [](std::size_t v, const patch& p) { return v < p.index; });
        const patch& p = *(after - 1);
        if (i - p.index < p.pieces.size()) {
            return {&p, i - p.index};
        }
        return {nullptr, p.raw + 1 + (i - p.index - p.pieces.size())};
    }
};

struct record {
    moment start;
    moment end;
    std::uint32_t file = 0;
    std::uint32_t index = 0;
    std::uint32_t endFile = 0;  // whose End this span ends with (another file's, when extended)
    std::uint32_t endIndex = 0;
    std::int32_t rank = 0;
    bool dropped = false;
};

// The files' spans in one sequence by Start, each file's own order kept, ties to the file named
// first. A file whose spans are out of order still keeps its order. `inOrder` tells whether
// every file's spans were in order of their starts.
std::vector<record> interleave(const std::vector<inputSpans>& files, bool& inOrder) {
    std::size_t total = 0;
    for (const inputSpans& f : files) {
        total += f.count;
    }
    std::vector<record> all;
    all.reserve(total);
    std::vector<std::size_t> next(files.size(), 0);
    std::vector<moment> head(files.size());
    const auto startAt = [&](std::size_t f) { return momentOf(files[f].startOf(next[f])); };
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (files[f].count > 0) {
            head[f] = startAt(f);
        }
    }
    inOrder = true;
    while (all.size() < total) {
        std::size_t pick = files.size();
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (next[f] < files[f].count && (pick == files.size() || head[f] < head[pick])) {
                pick = f;
            }
        }
        const std::size_t i = next[pick]++;
        const entry e = files[pick][i];
        const auto fi = static_cast<std::uint32_t>(pick);
        const auto ii = static_cast<std::uint32_t>(i);
        all.push_back({head[pick], momentOf(e.End), fi, ii, fi, ii, rankOf(e.Kind), false});
        if (next[pick] < files[pick].count) {
            const moment after = startAt(pick);
            inOrder = inOrder && !(after < head[pick]);
            head[pick] = after;
        }
    }
    return all;
}

// Drops spans that an earlier file has already: the same Start, Kind, task name and application.
// A later End there is the same span written after the earlier copy was taken; it is kept.
void dropSameSpans(std::vector<record>& all, const std::vector<inputSpans>& files, std::vector<mergeCount>& counts) {
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= all.size(); ++i) {
        if (i < all.size() && all[i].start == all[runStart].start) {
            continue;
        }
        if (i - runStart > 1) {
            for (std::size_t r = runStart + 1; r < i; ++r) {
                record& later = all[r];
                const entry mine = files[later.file][later.index];
                for (std::size_t k = runStart; k < r; ++k) {
                    record& kept = all[k];
                    if (kept.dropped || kept.file == later.file) {
                        continue;
                    }
                    const entry theirs = files[kept.file][kept.index];
                    if (theirs.Kind != mine.Kind || theirs.TaskName != mine.TaskName || theirs.App != mine.App) {
                        continue;
                    }
                    later.dropped = true;
                    if (later.end == kept.end) {
                        ++counts[later.file].identical;
                    } else {
                        ++counts[later.file].extended;
                        if (kept.end < later.end) {
                            kept.end = later.end;
                            kept.endFile = later.file;
                            kept.endIndex = later.index;
                        }
                    }
                    break;
                }
            }
        }
        runStart = i;
    }
}

using interval = std::pair<moment, moment>;

// For each file and kind, the times where a span of another file wins over a span of that file
// and kind, as sorted disjoint intervals. One sweep over every span's start and end.
std::vector<std::array<std::vector<interval>, rankCount>> lostTimes(const std::vector<record>& all,
                                                                  std::size_t fileCount, bool firstKeeps) {
    struct event {
        moment at;
        std::uint32_t file;
        std::int32_t rank;
    };
    std::vector<event> starts;
    std::vector<event> ends;
    ends.reserve(all.size());
    bool startsInOrder = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const record& r = all[i];
        if (!r.dropped && r.start < r.end) {
            ends.push_back({r.end, r.file, r.rank});
        }
        startsInOrder = startsInOrder && (i == 0 || !(r.start < all[i - 1].start));
    }
    const auto earlier = [](const event& a, const event& b) { return a.at < b.at; };
    // Histories written in order give the starts in order already; only files out of order need
    // a sorted copy of them. The ends of overlapping files' spans need the sort.
    if (!startsInOrder) {
        for (const record& r : all) {
            if (!r.dropped && r.start < r.end) {
                starts.push_back({r.start, r.file, r.rank});
            }
        }
        std::sort(starts.begin(), starts.end(), earlier);
    }
    if (!std::is_sorted(ends.begin(), ends.end(), earlier)) {
        std::sort(ends.begin(), ends.end(), earlier);
    }
    // The starts to sweep over: the sorted copy, or the spans themselves.
    std::size_t nextStart = 0;
    const auto skipUnused = [&] {
        if (startsInOrder) {
            while (nextStart < all.size() && (all[nextStart].dropped || !(all[nextStart].start < all[nextStart].end))) {
                ++nextStart;
            }
        }
    };
    const auto startsLeft = [&] { return nextStart < (startsInOrder ? all.size() : starts.size()); };
    const auto startAt = [&]() -> event {
        if (startsInOrder) {
            const record& r = all[nextStart];
            return {r.start, r.file, r.rank};
        }
        return starts[nextStart];
    };

    // At any moment only the best file keeps time: its kind ranks highest there, and of the files
    // with that kind it was named first. Every other file loses all of that moment; the best file's
    // spans lose where the next best file's kind beats theirs. So an event moves the thresholds of
    // two files at most (the best before and after it), whatever the number of files.
    std::vector<std::array<std::vector<interval>, rankCount>> lost(fileCount);
    std::vector<std::array<std::int64_t, rankCount>> active(fileCount);
    std::vector<int> top(fileCount, -1);
    std::set<std::pair<int, std::uint32_t>> ranking;  // (-top, file) of each file with a span: best first
    // A span of file f and rank r loses while r < threshold[f]; files not best lose every rank.
    std::vector<int> threshold(fileCount, rankCount);
    std::vector<moment> lostSince(fileCount * rankCount, moment{std::numeric_limits<std::int64_t>::min(), 0});
    // With firstKeeps the first file's spans rank above every other file's.
    const auto standing = [&](std::uint32_t g) {
        return top[g] + (firstKeeps && g == 0 && top[g] >= 0 ? rankCount : 0);
    };
    const auto thresholdNow = [&](std::uint32_t f) {
        if (ranking.empty() || ranking.begin()->second != f) {
            return rankCount;
        }
        if (firstKeeps && f == 0) {
            return 0;
        }
        const auto second = std::next(ranking.begin());
        return second == ranking.end() ? 0 : -second->first + (second->second < f ? 1 : 0);
    };
    const auto moveThreshold = [&](std::uint32_t f, const moment& t) {
        const int before = threshold[f];
        const int now = thresholdNow(f);
        for (int r = std::min(before, now); r < std::max(before, now) && r < rankCount; ++r) {
            moment& since = lostSince[f * rankCount + static_cast<std::size_t>(r)];
            if (now > before) {
                since = t;
            } else if (since < t) {
                lost[f][static_cast<std::size_t>(r)].emplace_back(since, t);
            }
        }
        threshold[f] = now;
    };
    std::vector<std::uint32_t> touched;
    const auto count = [&](const event& ev, std::int64_t by) {
        active[ev.file][static_cast<std::size_t>(ev.rank)] += by;
        touched.push_back(ev.file);
    };
    std::size_t e = 0;
    skipUnused();
    while (startsLeft() || e < ends.size()) {
        const moment t = (e == ends.size() || (startsLeft() && startAt().at < ends[e].at)) ? startAt().at : ends[e].at;
        const std::uint32_t bestBefore = ranking.empty() ? static_cast<std::uint32_t>(fileCount) : ranking.begin()->second;
        touched.clear();
        while (e < ends.size() && ends[e].at == t) {
            count(ends[e], -1);
            ++e;
        }
        while (startsLeft() && startAt().at == t) {
            count(startAt(), 1);
            ++nextStart;
            skipUnused();
        }
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const std::uint32_t g : touched) {
            int now = -1;
            for (int r = rankCount - 1; r >= 0 && now < 0; --r) {
                now = active[g][static_cast<std::size_t>(r)] > 0 ? r : -1;
            }
            if (now != top[g]) {
                ranking.erase({-standing(g), g});
                top[g] = now;
                if (now >= 0) {
                    ranking.emplace(-standing(g), g);
                }
            }
        }
        if (bestBefore < fileCount) {
            moveThreshold(bestBefore, t);
        }
        if (!ranking.empty() && ranking.begin()->second != bestBefore) {
            moveThreshold(ranking.begin()->second, t);
        }
    }
    // Time lost up to the last event stays lost to its end.
    const moment last{std::numeric_limits<std::int64_t>::max(), 0};
    for (std::size_t f = 0; f < fileCount; ++f) {
        for (int r = 0; r < threshold[f] && r < rankCount; ++r) {
            const moment& since = lostSince[f * rankCount + static_cast<std::size_t>(r)];
            if (since < last) {
                lost[f][static_cast<std::size_t>(r)].emplace_back(since, last);
            }
        }
    }
    return lost;
}

// `m` as an instant written in the zone of `like`, the span's own instant at that end. A cut near
// either end of the calendar may not be writable there (9999-12-31T23:30Z is in year 10000 at
// +01:00): then in UTC, else in the zone of `other`, the span's other end, which holds it, since
// the cut lies between the two.
instant inZoneOf(const moment& m, const instant& like, const instant& other) {
    const auto writable = [](const instant& t) {
        const std::int64_t year = civilOf(t).year;
        return year >= 1 && year <= 9999;
    };
    const auto in = [&](const instant& zone) {
        return zone.local ? toLocal(instant::utc(m.seconds, m.nanos)) : instant::fixed(m.seconds, m.nanos, zone.offset);
    };
    if (const instant t = in(like); writable(t)) {
        return t;
    }
    if (const instant t = instant::utc(m.seconds, m.nanos); writable(t)) {
        return t;
    }
    return in(other);
}

// The ids that a file's spans name without the file holding a task of that id (a removed
// task's spans), each with the name of its first span.
std::vector<std::pair<std::int64_t, std::string>> spanOnlyIds(const inputSpans& file) {
    std::unordered_map<std::int64_t, std::string> found;
    std::vector<std::int64_t> order;
    std::unordered_map<std::int64_t, bool> isTask;
    for (const task& t : file.from->Tasks) {
        isTask[t.ID] = true;
    }
    std::int64_t last = 0;
    for (std::size_t i = 0; i < file.rawCount; ++i) {
        const entry e = file.raw(i);
        if (e.TaskID == 0 || e.TaskID == last) {
            continue;
        }
        last = e.TaskID;
        if (!isTask.contains(e.TaskID) && found.emplace(e.TaskID, e.TaskName.str()).second) {
            order.push_back(e.TaskID);
        }
    }
    std::vector<std::pair<std::int64_t, std::string>> ids;
    for (std::int64_t id : order) {
        ids.emplace_back(id, found[id]);
    }
    return ids;
}

// Names are the same task's when Add Task would take them for one: without the white space around
// them and without regard to letter case.
std::string nameKey(std::string_view name) {
    return caseFold(trimWhiteSpace(name));
}

// The lowest positive id not in `used`: there is one, since `used` is far smaller than the ids.
std::int64_t lowestFree(const std::unordered_set<std::int64_t>& used) {
    std::int64_t id = 1;
    while (used.contains(id)) {
        ++id;
    }
    return id;
}

// Tasks by name, and an id map for every file.
void joinTasks(std::vector<inputSpans>& files, ledger& into, std::vector<mergeCount>& counts) {
    std::vector<idMap> maps(files.size());
    struct named {
        std::int64_t id;
        std::string spelling;  // as the result has it
    };
    std::unordered_map<std::string, named> taskIds;     // the result's tasks by nameKey
    std::unordered_map<std::string, named> removedIds;  // ids of spans without a task, by nameKey
    std::unordered_set<std::int64_t> used;
    std::int64_t highest = 0;
    // Maps `id` of file f to the id of `known`, and the name to its spelling when it differs.
    const auto matchTo = [&](std::size_t f, std::int64_t id, const std::string& name, const named& known) {
        maps[f].set(id, known.id, name == known.spelling ? nullptr : &known.spelling);
    };

    const ledger& first = *files[0].from;
    into.Tasks = first.Tasks;
    highest = first.NextTaskID;
    for (const task& t : first.Tasks) {
        taskIds.emplace(nameKey(t.Name), named{t.ID, t.Name});
        used.insert(t.ID);
        highest = std::max(highest, t.ID);
    }
    for (const auto& [id, name] : spanOnlyIds(files[0])) {
        removedIds.emplace(nameKey(name), named{id, name});
        used.insert(id);
        highest = std::max(highest, id);
    }

    for (std::size_t f = 1; f < files.size(); ++f) {
        const ledger& l = *files[f].from;
        struct newId {
            std::int64_t id;
            const std::string* name;
            const task* asTask;  // none for a removed task's spans
        };
        std::vector<newId> pending;
        for (const task& t : l.Tasks) {
            if (const auto known = taskIds.find(nameKey(t.Name)); known != taskIds.end()) {
                matchTo(f, t.ID, t.Name, known->second);
                ++counts[f].tasksMatched;
            } else {
                pending.push_back({t.ID, &t.Name, &t});
            }
        }
        const auto spanOnly = spanOnlyIds(files[f]);
        for (const auto& [id, name] : spanOnly) {
            const std::string key = nameKey(name);
            if (const auto known = taskIds.find(key); known != taskIds.end()) {
                matchTo(f, id, name, known->second);
            } else if (const auto removed = removedIds.find(key); removed != removedIds.end()) {
                matchTo(f, id, name, removed->second);
            } else {
                pending.push_back({id, &name, nullptr});
            }
        }
        // In the order the file handed them out, so that a later copy of the first file keeps
        // the ids it gave its own new tasks.
        std::stable_sort(pending.begin(), pending.end(), [](const newId& a, const newId& b) { return a.id < b.id; });
        std::unordered_map<const task*, std::int64_t> given;
        for (const newId& n : pending) {
            // Past the largest id there is none left above: the lowest one not in use is taken.
            std::int64_t id = n.id > highest ? n.id : highest;
            if (id == highest) {
                id = highest < std::numeric_limits<std::int64_t>::max() ? highest + 1 : lowestFree(used);
            }
            highest = std::max(highest, id);
            used.insert(id);
            maps[f].set(n.id, id);
            if (n.asTask) {
                given[n.asTask] = id;
            } else {
                removedIds.emplace(nameKey(*n.name), named{id, *n.name});
            }
        }
        for (const task& t : l.Tasks) {
            // A second task of the same name in one file joins the first one's id.
            if (const auto g = given.find(&t); g != given.end()) {
                if (const auto [known, added] = taskIds.emplace(nameKey(t.Name), named{g->second, t.Name}); added) {
                    into.Tasks.push_back(task{g->second, t.Name, t.Weekly});
                    ++counts[f].tasksAdded;
                } else {
                    matchTo(f, t.ID, t.Name, known->second);
                }
            }
        }
        into.Tasks.everHeld = into.Tasks.everHeld || l.Tasks.everHeld;
    }

    into.NextTaskID = highest;
    for (const inputSpans& file : files) {
        into.NextTaskID = std::max(into.NextTaskID, file.from->NextTaskID);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        files[f].ids = std::move(maps[f]);
    }
}

// Every input's corrections once, in the order they were made (the file named first first among
// equals), with task ids as the result numbers them.
std::vector<correctionRecord> joinCorrections(const std::vector<inputSpans>& files) {
    using key = std::tuple<moment, moment, std::string, std::int64_t, std::string, moment>;
    std::set<key> seen;
    std::vector<correctionRecord> all;
    for (const inputSpans& file : files) {
        for (const correctionRecord& c : file.from->Corrections) {
            correctionRecord mapped = c;
            mapped.TaskID = file.ids(c.TaskID);
            if (const internedText* spelt = file.ids.spelling(c.TaskID)) {
                mapped.TaskName = spelt->str();
            }
            all.push_back(std::move(mapped));
        }
    }
    std::vector<correctionRecord> once;
    once.reserve(all.size());
    for (correctionRecord& c : all) {
        if (seen.emplace(momentOf(c.From), momentOf(c.To), c.As, c.TaskID, c.TaskName, momentOf(c.Made)).second) {
            once.push_back(std::move(c));
        }
    }
    std::stable_sort(once.begin(), once.end(), [](const correctionRecord& a, const correctionRecord& b) {
        return momentOf(a.Made) < momentOf(b.Made);
    });
    return once;
}

bool sameSpan(const entry& a, const entry& b) {
    return momentOf(a.Start) == momentOf(b.Start) && momentOf(a.End) == momentOf(b.End) && a.Kind == b.Kind &&
           a.TaskID == b.TaskID && a.TaskName == b.TaskName && a.App == b.App;
}

// Applies every correction, in the order made, to each span of `file` that one reaches: a copy
// of the history from before a correction then holds the time as the correction left it, and no
// rule of the merge can bring back what was corrected. A span that a correction already changed
// comes out as it went in. Gives how many spans changed.
std::size_t applyCorrections(inputSpans& file, const std::vector<correctionRecord>& corrections) {
    if (corrections.empty() || file.rawCount == 0) {
        return 0;
    }
    std::vector<std::size_t> reached;
    const spanView view = file.from->entries();
    for (const correctionRecord& c : corrections) {
        for (const spanRange& range : view.overlapping(c.From, c.To)) {
            for (std::size_t i = range.first; i < std::min(range.last, file.rawCount); ++i) {
                const entry e = file.raw(i);
                if (wallBefore(e.Start, c.To) && wallBefore(c.From, e.End)) {
                    reached.push_back(i);
                }
            }
        }
    }
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    std::size_t changed = 0;
    std::ptrdiff_t shift = 0;  // pieces added before the next patch, less the spans they replaced
    std::vector<entry> pieces;
    std::vector<entry> next;
    for (const std::size_t i : reached) {
        entry original = file.raw(i);
        file.ids.apply(original);
        pieces.assign(1, original);
        for (const correctionRecord& c : corrections) {
            next.clear();
            for (const entry& piece : pieces) {
                correctSpan(piece, c, next);
            }
            pieces.swap(next);
        }
        if (pieces.size() == 1 && sameSpan(pieces.front(), original)) {
            continue;
        }
        ++changed;
        file.patches.push_back({i, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + shift), pieces});
        shift += static_cast<std::ptrdiff_t>(pieces.size()) - 1;
    }
    file.count = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(file.rawCount) + shift);
    return changed;
}

}  // namespace

mergeOutcome mergeHistories(std::span<const ledger* const> inputs, const mergeOptions& options) {
    mergeOutcome out;
    out.counts.resize(inputs.size());
    if (inputs.empty()) {
        return out;
    }
    std::vector<inputSpans> files;
    files.reserve(inputs.size());
    for (const ledger* l : inputs) {
        files.emplace_back(*l);
    }

    ledger& merged = out.merged;
    merged.Version = inputs[0]->Version;
    joinTasks(files, merged, out.counts);
    std::vector<correctionRecord> corrections = joinCorrections(files);
    for (std::size_t f = 0; f < files.size(); ++f) {
        out.counts[f].corrected = applyCorrections(files[f], corrections);
    }
    merged.Corrections.items = std::move(corrections);

    bool allInOrder = true;
    std::vector<record> all = interleave(files, allInOrder);
    for (std::size_t f = 0; f < files.size(); ++f) {
        out.counts[f].spans = files[f].rawCount;
        merged.History.everHeld = merged.History.everHeld || files[f].from->History.everHeld || files[f].withOpen;
    }
    dropSameSpans(all, files, out.counts);
    const auto lost = lostTimes(all, files.size(), options.firstKeepsItsTime);

    merged.History.reserve(all.size());
    std::vector<std::array<std::size_t, rankCount>> cursor(files.size());
    for (const record& r : all) {
        if (r.dropped) {
            continue;
        }
        entry whole = files[r.file][r.index];
        if (r.endFile != r.file || r.endIndex != r.index) {
            whole.End = files[r.endFile][r.endIndex].End;
        }
        const std::vector<interval>& against = lost[r.file][static_cast<std::size_t>(r.rank)];
        // The first interval that ends after the span's start: spans come in order of their starts,
        // so each list is walked once; a span out of order searches.
        std::size_t& at = cursor[r.file][static_cast<std::size_t>(r.rank)];
        if (at > 0 && r.start < against[at - 1].second) {
            at = static_cast<std::size_t>(
                std::lower_bound(against.begin(), against.end(), r.start,
                                 [](const interval& i, const moment& m) { return i.second <= m; }) -
                against.begin());
        }
        while (at < against.size() && against[at].second <= r.start) {
            ++at;
        }
        auto cut = against.begin() + static_cast<std::ptrdiff_t>(at);
        if (!(r.start < r.end) || cut == against.end() || !(cut->first < r.end)) {
            merged.History.push_back(whole);
            ++out.counts[r.file].taken;
            continue;
        }
        // Cut where another file wins; each piece keeps the span's own instants where it can.
        moment from = r.start;
        bool any = false;
        const auto piece = [&](const moment& a, const moment& b) {
            entry part = whole;
            if (a != r.start) {
                part.Start = inZoneOf(a, whole.Start, whole.End);
            }
            if (b != r.end) {
                part.End = inZoneOf(b, whole.End, whole.Start);
            }
            merged.History.push_back(part);
            any = true;
        };
        for (; cut != against.end() && cut->first < r.end; ++cut) {
            if (from < cut->first) {
                piece(from, cut->first);
            }
            from = std::max(from, cut->second);
        }
        if (from < r.end) {
            piece(from, r.end);
        }
        ++(any ? out.counts[r.file].cut : out.counts[r.file].covered);
    }

    // Pieces that lost their front begin later than where they stand: when every input was in
    // order, the result is put in order too.
    if (allInOrder) {
        bool inOrder = true;
        for (std::size_t i = 1; i < merged.History.size() && inOrder; ++i) {
            inOrder = !(momentOf(merged.History.startOf(i)) < momentOf(merged.History.startOf(i - 1)));
        }
        if (!inOrder) {
            std::vector<entry> spans(merged.History.begin(), merged.History.end());
            std::stable_sort(spans.begin(), spans.end(),
                             [](const entry& a, const entry& b) { return momentOf(a.Start) < momentOf(b.Start); });
            const bool everHeld = merged.History.everHeld;
            merged.History.clear();
            for (const entry& e : spans) {
                merged.History.push_back(e);
            }
            merged.History.everHeld = everHeld;
        }
    }
    return out;
}

}  // namespace lumbrel
