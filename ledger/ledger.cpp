#include "ledger/ledger.h"

#include <algorithm>
#include <limits>

#include "ledger/text/unicode.h"

namespace lumbrel {

std::string_view label(const entry& e) {
    return e.TaskName.empty() ? std::string_view("General tracking") : std::string_view(e.TaskName);
}

status ledger::addTask(std::string_view name, bool weekly) {
    const std::string_view trimmed = trimWhiteSpace(name);
    const std::size_t length = codePointCount(trimmed);
    if (length == 0 || length > maxTaskNameLength) {
        return error{"Enter a task name with 1 to 80 characters."};
    }
    const std::string folded = caseFold(trimmed);
    for (const task& t : Tasks) {
        if (caseFold(t.Name) == folded) {
            return error{"A task with that name already exists."};
        }
    }
    // IDs are positive and handed out once: after the largest there is none left to give, and a
    // negative value read from a file continues from 0.
    if (NextTaskID == std::numeric_limits<std::int64_t>::max()) {
        return error{"No task can be added: this history has used every task ID."};
    }
    NextTaskID = std::max<std::int64_t>(NextTaskID, 0) + 1;
    Tasks.push_back(task{NextTaskID, std::string(trimmed), weekly});
    return {};
}

bool ledger::removeTask(std::int64_t id) {
    if (Current && Current->TaskID == id) {
        return false;
    }
    // Erasing keeps the list's "ever held" mark: an emptied list is written as [].
    std::erase_if(Tasks.items, [id](const task& t) { return t.ID == id; });
    return true;
}

void ledger::close(const instant& at) {
    if (Current && Current->Start < at) {
        entry closed = std::move(*Current);
        closed.End = at;
        History.push_back(std::move(closed));
    }
    Current.reset();
}

void ledger::switchTo(const instant& at, spanKind kind, std::string_view appName) {
    if (!Current) {
        return;
    }
    if (Current->Kind == kind && Current->App == appName) {
        return;
    }
    // A switch to a moment before the open span began drops that span; the new one takes over
    // from its start.
    instant when = at < Current->Start ? Current->Start : at;
    // The wall clock that spans are written in is slewed against the monotonic one that orders
    // them, so a moment just after the start by the monotonic clock can lie a little before it on
    // the wall clock: such a moment is written as the start, and no span runs backwards.
    if (when.hasMono && Current->Start.hasMono && wallBefore(when, Current->Start)) {
        when.unixSeconds = Current->Start.unixSeconds;
        when.nanos = Current->Start.nanos;
        when.offset = Current->Start.offset;
        when.local = Current->Start.local;
    }
    entry next;
    next.Start = when;
    next.End = when;
    next.TaskID = Current->TaskID;
    next.TaskName = Current->TaskName;
    next.App = appName;
    next.Kind = kind;
    close(when);
    Current = std::move(next);
}

void ledger::start(const instant& at, const task& t, std::string_view appName) {
    SessionStart = at;
    Current = entry{at, at, t.ID, t.Name, appName, kind::active};
}

void ledger::finish() {
    if (Current) {
        close(Current->End);
    }
    SessionStart = instant::zero();
}

spanView ledger::entries() const {
    closedOrder.update(History);
    return spanView(History, Current, &closedOrder);
}

namespace {

std::shared_ptr<const closedSpans> copied(const std::vector<entry>& spans) {
    auto copy = std::make_shared<closedSpans>();
    copy->reserve(spans.size());
    for (const entry& e : spans) {
        copy->push_back(e);
    }
    return copy;
}

}  // namespace

spanView::spanView(const std::vector<entry>& closed, std::optional<entry> open)
    : owned_(copied(closed)), closed_(owned_.get()), open_(std::move(open)), order_(nullptr) {}

spanRanges spanView::overlapping(const instant& start, const instant& end) const {
    spanRanges ranges = order_ ? order_->overlapping(*closed_, start, end) : spanRanges{{spanRange{0, closed_->size()}}, 1};
    if (open_) {
        ranges.add(spanRange{closed_->size(), closed_->size() + 1});
    }
    return ranges;
}

spanRanges spanView::endingFrom(const instant& t) const {
    return order_ ? order_->endingFrom(*closed_, t) : spanRanges{{spanRange{0, closed_->size()}}, 1};
}

}  // namespace lumbrel
