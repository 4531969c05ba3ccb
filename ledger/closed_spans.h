#pragma once
// The closed spans of a history, 40 bytes each instead of the 96 of an `entry`. A heavy user's
// history is hundreds of thousands of spans that never change, and its memory is what start-up
// fills and every report walks. A span keeps its two instants packed and one pointer to what it
// shares with many others (task, names and kind), held once for the whole process. Monotonic
// readings, which only spans timed by this run's clock carry, lie in a side list that covers
// the spans at the end from the first such span on: a history read from the file has none.
// Reading a span gives back the `entry` that was appended, field for field.
//
// Spans are appended as they close and otherwise stay as they are, except where the user corrects
// a range of time: splice() replaces a run of spans, and every copy of a span's text or figure
// made before (the saved file's bytes, the time order, running totals) asks firstEditedSince() for
// the first span that is no longer the one it saw.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

#include "ledger/entry.h"
#include "ledger/index_iterator.h"

namespace lumbrel {

class closedSpans {
public:
    using value_type = entry;

    closedSpans() = default;
    closedSpans(std::initializer_list<entry> spans) {
        for (const entry& e : spans) {
            push_back(e);
        }
    }

    // Read as [] or once given a span: an empty history is then written as [] rather than null.
    bool everHeld = false;

    void push_back(const entry& e);
    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    entry operator[](std::size_t i) const;
    entry back() const { return (*this)[spans_.size() - 1]; }
    // One instant of span `i`, for the searches that need no more.
    instant startOf(std::size_t i) const;
    instant endOf(std::size_t i) const;

    // Replaces spans [first, last) by `with`, in order, and counts one edit.
    void splice(std::size_t first, std::size_t last, std::span<const entry> with);
    // How many splices this list has seen; a reader keeps the figure with what it derived.
    std::uint64_t edits() const { return editedFrom_.size(); }
    // The lowest index that a splice after the first `seen` ones replaced; noEdit when none did.
    static constexpr std::size_t noEdit = std::numeric_limits<std::size_t>::max();
    std::size_t firstEditedSince(std::uint64_t seen) const;

    // Keeps the first `n` spans (every span when there are fewer); everHeld stays as it is.
    void truncate(std::size_t n);
    void clear() { truncate(0); }
    void reserve(std::size_t n) { spans_.reserve(n); }
    // The memory reserved for spans, to advise the system about before it is filled.
    void* storage() { return spans_.data(); }
    std::size_t storageBytes() const { return spans_.capacity() * sizeof(span); }

    // Hands out spans as values: a range-for over `const entry&` binds each one in turn.
    using iterator = indexIterator<closedSpans, entry>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, spans_.size()}; }

    // What many spans share. Interned: the same fields are always the same record.
    struct shared {
        std::int64_t TaskID = 0;
        internedText TaskName;
        internedText App;
        spanKind Kind = spanKind::none;
    };

private:
    // An instant without its monotonic reading, which lives in the side list.
    struct packedInstant {
        std::int64_t unixSeconds = 0;
        std::int32_t offset = 0;
        std::uint32_t nanos : 30 = 0;  // an instant's nanos are 0 to 999,999,999, below 2^30
        std::uint32_t local : 1 = 0;
        std::uint32_t hasMono : 1 = 0;
    };
    struct span {
        packedInstant start;
        packedInstant end;
        const shared* what = nullptr;
    };
    struct monoReadings {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };
    static_assert(sizeof(packedInstant) == 16 && sizeof(span) == 40);

    static packedInstant pack(const instant& t);
    instant unpack(const packedInstant& p, std::size_t i, std::int64_t monoReadings::*which) const;
    static const shared* intern(const entry& e);

    std::vector<span> spans_;
    std::vector<monoReadings> monos_;  // for spans [monoFrom_, size()) once one had a reading
    std::size_t monoFrom_ = 0;
    std::vector<std::size_t> editedFrom_;  // the first index each splice replaced, in order
};

// Inline: the searches and sums over a history read spans in tight loops.
inline instant closedSpans::unpack(const packedInstant& p, std::size_t i, std::int64_t monoReadings::*which) const {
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

inline entry closedSpans::operator[](std::size_t i) const {
    const span& s = spans_[i];
    return entry{unpack(s.start, i, &monoReadings::start), unpack(s.end, i, &monoReadings::end), s.what->TaskID,
                 s.what->TaskName, s.what->App, s.what->Kind};
}

inline instant closedSpans::startOf(std::size_t i) const {
    return unpack(spans_[i].start, i, &monoReadings::start);
}

inline instant closedSpans::endOf(std::size_t i) const {
    return unpack(spans_[i].end, i, &monoReadings::end);
}

}  // namespace lumbrel
