#pragma once
// The tracking state: recurring tasks, every closed span, the open span and the session start.
// Plain values; every operation that needs an instant is given one by its caller.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/closed_spans.h"
#include "ledger/correction_record.h"
#include "ledger/entry.h"
#include "ledger/index_iterator.h"
#include "ledger/time/instant.h"
#include "ledger/base/result.h"
#include "ledger/span_order.h"

namespace lumbrel {

inline constexpr duration gapLimit = std::chrono::seconds(5);
inline constexpr duration idleLimit = std::chrono::minutes(5);
inline constexpr std::size_t maxTaskNameLength = 80;  // code points

struct task {
    std::int64_t ID = 0;
    std::string Name;
    bool Weekly = false;
};

// A list that remembers whether it was ever given elements: the history file writes an empty
// list as null when it never held one (fresh, or read as null) and as [] otherwise.
template <class T>
struct recordList {
    using value_type = T;
    std::vector<T> items;
    bool everHeld = false;  // read as [] or once had an element

    void push_back(T value) {
        items.push_back(std::move(value));
        everHeld = true;
    }
    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    const T& operator[](std::size_t i) const { return items[i]; }
    const T& back() const { return items.back(); }
    void clear() { items.clear(); }
};

// Every closed span followed by a copy of the open span, without copying the history: readers
// on the once-a-second path walk this instead of a fresh list. With the closed spans' order it
// also tells where a period's spans lie.
class spanView {
public:
    spanView(const closedSpans& closed, std::optional<entry> open, const spanOrder* order = nullptr)
        : closed_(&closed), open_(std::move(open)), order_(order) {}
    // Spans given as a list, copied into a history of the view's own: for a handful of spans
    // picked out of a history, and for tests.
    spanView(const std::vector<entry>& closed, std::optional<entry> open);

    const closedSpans& closed() const { return *closed_; }
    bool hasOpen() const { return open_.has_value(); }
    // Index ranges, in order, outside which every span's overlap with [start, end) is empty: the
    // closed spans the order finds (all of them without an order) and the open span.
    spanRanges overlapping(const instant& start, const instant& end) const;
    // The closed spans whose End is not before `t` lie in these ranges (all of them without an order).
    spanRanges endingFrom(const instant& t) const;

    std::size_t size() const { return closed_->size() + (open_ ? 1 : 0); }
    bool empty() const { return size() == 0; }
    // Spans come as values: closed spans are kept in a smaller form (see closedSpans).
    entry operator[](std::size_t i) const { return i < closed_->size() ? (*closed_)[i] : *open_; }

    using iterator = indexIterator<spanView, entry>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const closedSpans> owned_;  // what closed_ points to, when the view holds its own
    const closedSpans* closed_;
    std::optional<entry> open_;
    const spanOrder* order_;
};

struct ledger {
    std::int64_t Version = 1;
    recordList<task> Tasks;
    closedSpans History;         // closed spans, only ever appended to
    std::optional<entry> Current;
    instant SessionStart;        // the zero instant when no session runs
    std::int64_t NextTaskID = 0; // the last ID handed out
    // Every correction that changed the closed spans, in the order made; written only when there
    // is one, so a history never corrected keeps its form.
    recordList<correctionRecord> Corrections;
    // Whether the closed spans lie in time order, brought up to date by entries().
    mutable spanOrder closedOrder;

    // Errors: "Enter a task name with 1 to 80 characters.", "A task with that name already exists.",
    // "No task can be added: this history has used every task ID."
    status addTask(std::string_view name, bool weekly);
    // False when the open span belongs to `id`.
    bool removeTask(std::int64_t id);
    void close(const instant& at);
    void switchTo(const instant& at, spanKind kind, std::string_view appName);
    void start(const instant& at, const task& t, std::string_view appName);
    void finish();
    spanView entries() const;
    // The sampling rule: see sampling.cpp. `busyUntil` is when the caller was last free to take
    // samples again after work of its own (a save on a slow disk): time without samples before it
    // was the caller's, not the user's, and is no gap. The zero instant for none.
    void sample(const instant& at, duration idle, std::string_view appName, const instant& busyUntil = instant::zero());
};

}  // namespace lumbrel
