#include "ledger/closed_spans.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ledger/text/intern_table.h"

namespace lumbrel {

namespace {

using shared = closedSpans::shared;

bool sameShared(const shared& a, const shared& b) {
    return a.TaskID == b.TaskID && a.TaskName == b.TaskName && a.App == b.App && a.Kind == b.Kind;
}

struct sharedHash {
    std::size_t operator()(const shared& s) const {
        // Interned texts are told apart by their address. Each field is spread by its own odd
        // multiplier and the sum mixed once more, so that the low bits used by the cache of
        // recent records depend on every field.
        const auto address = [](const internedText& t) { return reinterpret_cast<std::uintptr_t>(t.data()) >> 4; };
        std::uint64_t h = static_cast<std::uint64_t>(s.TaskID) * 0x9E3779B97F4A7C15ULL ^
                          address(s.TaskName) * 0xC2B2AE3D27D4EB4FULL ^ address(s.App) * 0x165667B19E3779F9ULL ^
                          static_cast<std::uint64_t>(s.Kind) * 0x27D4EB2F165667C5ULL;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }
};

struct sharedEqual {
    bool operator()(const shared& a, const shared& b) const { return sameShared(a, b); }
};

const shared* internShared(const shared& s) {
    return internTable<shared, sharedHash, sharedEqual>::process().intern(s);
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

const closedSpans::shared* closedSpans::intern(const entry& e) {
    // Records interned before, by a hash of their fields, looked at before the shared table: a
    // history has few distinct records, and reading a long one meets the same ones again and
    // again. Room for many more than a history holds, so that two rarely share a slot.
    thread_local std::array<const shared*, 1024> recent{};
    const shared fields{e.TaskID, e.TaskName, e.App, e.Kind};
    const shared*& slot = recent[sharedHash{}(fields) % recent.size()];
    if (slot == nullptr || !sameShared(*slot, fields)) {
        slot = internShared(fields);
    }
    return slot;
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

void closedSpans::splice(std::size_t first, std::size_t last, std::span<const entry> with) {
    last = std::min(last, spans_.size());
    first = std::min(first, last);
    const auto timed = [](const entry& e) { return e.Start.hasMono || e.End.hasMono; };
    const std::size_t oldMonoFrom = monos_.empty() ? spans_.size() : monoFrom_;
    // The readings of every span from the first that the side list can cover, in the new order:
    // the packed spans move as they are, and only the side list after the change is rebuilt.
    std::vector<monoReadings> readings;
    std::size_t newMonoFrom = noEdit;
    if (!monos_.empty() || std::any_of(with.begin(), with.end(), timed)) {
        const std::size_t from = std::min(first, oldMonoFrom);
        const auto oldReadings = [&](std::size_t i) { return i >= oldMonoFrom ? monos_[i - oldMonoFrom] : monoReadings{}; };
        const auto oldTimed = [&](std::size_t i) { return spans_[i].start.hasMono || spans_[i].end.hasMono; };
        std::vector<std::pair<monoReadings, bool>> tail;  // readings of spans [from, size) after the change
        tail.reserve(spans_.size() - from + with.size());
        for (std::size_t i = from; i < first; ++i) {
            tail.push_back({oldReadings(i), oldTimed(i)});
        }
        for (const entry& e : with) {
            tail.push_back({{e.Start.hasMono ? e.Start.mono : 0, e.End.hasMono ? e.End.mono : 0}, timed(e)});
        }
        for (std::size_t i = last; i < spans_.size(); ++i) {
            tail.push_back({oldReadings(i), oldTimed(i)});
        }
        const auto firstTimed = std::find_if(tail.begin(), tail.end(), [](const auto& r) { return r.second; });
        if (firstTimed != tail.end()) {
            newMonoFrom = from + static_cast<std::size_t>(firstTimed - tail.begin());
            readings.reserve(static_cast<std::size_t>(tail.end() - firstTimed));
            for (auto r = firstTimed; r != tail.end(); ++r) {
                readings.push_back(r->first);
            }
        }
    }
    std::vector<span> packed;
    packed.reserve(with.size());
    for (const entry& e : with) {
        packed.push_back({pack(e.Start), pack(e.End), intern(e)});
    }
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(first), spans_.begin() + static_cast<std::ptrdiff_t>(last));
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(first), packed.begin(), packed.end());
    monos_ = std::move(readings);
    monoFrom_ = newMonoFrom == noEdit ? 0 : newMonoFrom;
    everHeld = everHeld || !with.empty();
    editedFrom_.push_back(first);
}

std::size_t closedSpans::firstEditedSince(std::uint64_t seen) const {
    std::size_t first = noEdit;
    for (std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(seen, editedFrom_.size())); k < editedFrom_.size(); ++k) {
        first = std::min(first, editedFrom_[k]);
    }
    return first;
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
