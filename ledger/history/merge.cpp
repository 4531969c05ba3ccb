#include "ledger/history/merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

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

// One input's spans: the closed ones, then its open span taken closed at its last sample (as
// loading closes it: kept only when it lasted).
struct inputSpans {
    const ledger* from = nullptr;
    std::size_t count = 0;
    bool withOpen = false;

    explicit inputSpans(const ledger& l) : from(&l), count(l.History.size()) {
        if (l.Current && l.Current->Start < l.Current->End) {
            withOpen = true;
            ++count;
        }
    }
    entry operator[](std::size_t i) const { return i < from->History.size() ? from->History[i] : *from->Current; }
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
    const auto startAt = [&](std::size_t f) {
        const inputSpans& file = files[f];
        const std::size_t i = next[f];
        return momentOf(i < file.from->History.size() ? file.from->History.startOf(i) : file.from->Current->Start);
    };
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
                                                                  std::size_t fileCount) {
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

    std::vector<std::array<std::vector<interval>, rankCount>> lost(fileCount);
    std::vector<std::array<std::int64_t, rankCount>> active(fileCount);
    std::vector<int> threshold(fileCount, 0);  // a span of file f and rank r loses while r < threshold[f]
    std::vector<moment> lostSince(fileCount * rankCount);
    std::vector<int> top(fileCount);
    std::size_t e = 0;
    skipUnused();
    while (startsLeft() || e < ends.size()) {
        const moment t = (e == ends.size() || (startsLeft() && startAt().at < ends[e].at)) ? startAt().at : ends[e].at;
        while (e < ends.size() && ends[e].at == t) {
            --active[ends[e].file][static_cast<std::size_t>(ends[e].rank)];
            ++e;
        }
        while (startsLeft() && startAt().at == t) {
            const event started = startAt();
            ++active[started.file][static_cast<std::size_t>(started.rank)];
            ++nextStart;
            skipUnused();
        }
        for (std::size_t g = 0; g < fileCount; ++g) {
            top[g] = -1;
            for (int r = rankCount - 1; r >= 0; --r) {
                if (active[g][static_cast<std::size_t>(r)] > 0) {
                    top[g] = r;
                    break;
                }
            }
        }
        for (std::size_t f = 0; f < fileCount; ++f) {
            // Another file's span wins over rank r of file f when its kind ranks higher, or ranks
            // the same and that file was named first.
            int now = 0;
            for (std::size_t g = 0; g < fileCount; ++g) {
                if (g != f) {
                    now = std::max(now, top[g] + (g < f ? 1 : 0));
                }
            }
            const int before = threshold[f];
            for (int r = std::min(before, now); r < std::max(before, now) && r < rankCount; ++r) {
                moment& since = lostSince[f * rankCount + static_cast<std::size_t>(r)];
                if (now > before) {
                    since = t;
                } else if (since < t) {
                    lost[f][static_cast<std::size_t>(r)].emplace_back(since, t);
                }
            }
            threshold[f] = now;
        }
    }
    return lost;
}

// `m` as an instant written in the zone that `like` is written in.
instant inZoneOf(const moment& m, const instant& like) {
    if (like.local) {
        return toLocal(instant::utc(m.seconds, m.nanos));
    }
    return instant::fixed(m.seconds, m.nanos, like.offset);
}

// Task ids of one file as the result knows them.
class idMap {
public:
    void set(std::int64_t from, std::int64_t to) { map_[from] = to; }
    std::int64_t operator()(std::int64_t id) {
        if (id != lastFrom_) {
            const auto found = map_.find(id);
            lastFrom_ = id;
            lastTo_ = found == map_.end() ? id : found->second;
        }
        return lastTo_;
    }

private:
    std::unordered_map<std::int64_t, std::int64_t> map_;
    std::int64_t lastFrom_ = 0;
    std::int64_t lastTo_ = 0;
};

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
    for (std::size_t i = 0; i < file.count; ++i) {
        const entry e = file[i];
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

// Tasks by name, and an id map for every file.
std::vector<idMap> joinTasks(const std::vector<inputSpans>& files, ledger& into, std::vector<mergeCount>& counts) {
    std::vector<idMap> maps(files.size());
    std::unordered_map<std::string, std::int64_t> taskIds;     // the result's tasks by name
    std::unordered_map<std::string, std::int64_t> removedIds;  // ids of spans without a task, by name
    std::int64_t highest = 0;

    const ledger& first = *files[0].from;
    into.Tasks = first.Tasks;
    highest = first.NextTaskID;
    for (const task& t : first.Tasks) {
        taskIds.emplace(t.Name, t.ID);
        highest = std::max(highest, t.ID);
    }
    for (const auto& [id, name] : spanOnlyIds(files[0])) {
        removedIds.emplace(name, id);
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
            if (const auto known = taskIds.find(t.Name); known != taskIds.end()) {
                maps[f].set(t.ID, known->second);
                ++counts[f].tasksMatched;
            } else {
                pending.push_back({t.ID, &t.Name, &t});
            }
        }
        const auto spanOnly = spanOnlyIds(files[f]);
        for (const auto& [id, name] : spanOnly) {
            if (const auto known = taskIds.find(name); known != taskIds.end()) {
                maps[f].set(id, known->second);
            } else if (const auto removed = removedIds.find(name); removed != removedIds.end()) {
                maps[f].set(id, removed->second);
            } else {
                pending.push_back({id, &name, nullptr});
            }
        }
        // In the order the file handed them out, so that a later copy of the first file keeps
        // the ids it gave its own new tasks.
        std::stable_sort(pending.begin(), pending.end(), [](const newId& a, const newId& b) { return a.id < b.id; });
        std::unordered_map<const task*, std::int64_t> given;
        for (const newId& n : pending) {
            const std::int64_t id = n.id > highest ? n.id : highest + 1;
            highest = id;
            maps[f].set(n.id, id);
            if (n.asTask) {
                given[n.asTask] = id;
            } else {
                removedIds.emplace(*n.name, id);
            }
        }
        for (const task& t : l.Tasks) {
            if (const auto g = given.find(&t); g != given.end()) {
                into.Tasks.push_back(task{g->second, t.Name, t.Weekly});
                taskIds.emplace(t.Name, g->second);
                ++counts[f].tasksAdded;
            }
        }
        into.Tasks.everHeld = into.Tasks.everHeld || l.Tasks.everHeld;
    }

    into.NextTaskID = highest;
    for (const inputSpans& file : files) {
        into.NextTaskID = std::max(into.NextTaskID, file.from->NextTaskID);
    }
    return maps;
}

}  // namespace

mergeOutcome mergeHistories(std::span<const ledger* const> inputs) {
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
    std::vector<idMap> ids = joinTasks(files, merged, out.counts);

    bool allInOrder = true;
    std::vector<record> all = interleave(files, allInOrder);
    for (std::size_t f = 0; f < files.size(); ++f) {
        out.counts[f].spans = files[f].count;
        merged.History.everHeld = merged.History.everHeld || files[f].from->History.everHeld || files[f].withOpen;
    }
    dropSameSpans(all, files, out.counts);
    const auto lost = lostTimes(all, files.size());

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
        whole.TaskID = ids[r.file](whole.TaskID);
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
                part.Start = inZoneOf(a, whole.Start);
            }
            if (b != r.end) {
                part.End = inZoneOf(b, whole.End);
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
