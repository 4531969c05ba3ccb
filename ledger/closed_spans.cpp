#include "ledger/closed_spans.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace lumbrel {

namespace {

using shared = closedSpans::shared;

bool sameShared(const shared& a, const shared& b) {
    return a.TaskID == b.TaskID && a.TaskName == b.TaskName && a.App == b.App && a.Kind == b.Kind;
}

struct sharedHash {
    std::size_t operator()(const shared& s) const {
        // Interned texts are told apart by their address.
        std::size_t h = std::hash<std::int64_t>{}(s.TaskID);
        for (const std::size_t part : {std::hash<const void*>{}(s.TaskName.data()), std::hash<const void*>{}(s.App.data()),
                                       std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(s.Kind))}) {
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
};

struct sharedEqual {
    bool operator()(const shared& a, const shared& b) const { return sameShared(a, b); }
};

struct sharedTable {
    std::mutex guard;
    // Nodes never move, so a pointer to an element stays valid for the life of the process.
    std::unordered_set<shared, sharedHash, sharedEqual> records;
};

const shared* internShared(const shared& s) {
    // Left alive at exit, like the interned texts: spans in static storage may still point into it.
    static sharedTable* const table = new sharedTable;
    const std::lock_guard lock(table->guard);
    return &*table->records.insert(s).first;
}

}  // namespace

closedSpans::packedInstant closedSpans::pack(const instant& t) {
    packedInstant p;
    p.unixSeconds = t.unixSeconds;
    p.offset = t.offset;
    p.nanos = static_cast<std::uint32_t>(t.nanos) & ((1U << 30) - 1);
    p.local = t.local;
    p.hasMono = t.hasMono;
    return p;
}

instant closedSpans::unpack(const packedInstant& p, std::size_t i, std::int64_t monoReadings::*which) const {
    instant t;
    t.unixSeconds = p.unixSeconds;
    t.nanos = static_cast<std::int32_t>(p.nanos);
    t.offset = p.offset;
    t.local = p.local;
    t.hasMono = p.hasMono;
    if (t.hasMono) {
        t.mono = monos_[i - monoFrom_].*which;
    }
    return t;
}

const closedSpans::shared* closedSpans::intern(const entry& e) {
    const shared fields{e.TaskID, e.TaskName, e.App, e.Kind};
    for (const shared* s : recent_) {
        if (s != nullptr && sameShared(*s, fields)) {
            return s;
        }
    }
    const shared* found = internShared(fields);
    recent_[nextRecent_] = found;
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return found;
}

void closedSpans::push_back(const entry& e) {
    const bool timed = e.Start.hasMono || e.End.hasMono;
    if (timed && monos_.empty()) {
        monoFrom_ = spans_.size();
    }
    if (timed || !monos_.empty()) {
        monos_.push_back({e.Start.hasMono ? e.Start.mono : 0, e.End.hasMono ? e.End.mono : 0});
    }
    spans_.push_back({pack(e.Start), pack(e.End), intern(e)});
    everHeld = true;
}

entry closedSpans::operator[](std::size_t i) const {
    const span& s = spans_[i];
    return entry{unpack(s.start, i, &monoReadings::start), unpack(s.end, i, &monoReadings::end), s.what->TaskID,
                 s.what->TaskName, s.what->App, s.what->Kind};
}

instant closedSpans::startOf(std::size_t i) const {
    return unpack(spans_[i].start, i, &monoReadings::start);
}

instant closedSpans::endOf(std::size_t i) const {
    return unpack(spans_[i].end, i, &monoReadings::end);
}

void closedSpans::truncate(std::size_t n) {
    if (n >= spans_.size()) {
        return;
    }
    spans_.resize(n);
    if (!monos_.empty()) {
        monos_.resize(n > monoFrom_ ? n - monoFrom_ : 0);
    }
}

}  // namespace lumbrel
