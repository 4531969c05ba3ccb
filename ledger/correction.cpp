#include "ledger/correction.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "ledger/span_order.h"

namespace lumbrel {

namespace {

// The range's ends come from the user's calendar, not from this run's clock; the cuts compare
// with every span by the wall clock, as the range does.
instant wallOnly(instant t) {
    t.hasMono = false;
    t.mono = 0;
    return t;
}

const instant& later(const instant& a, const instant& b) {
    return wallBefore(a, b) ? b : a;
}

const instant& earlier(const instant& a, const instant& b) {
    return wallBefore(b, a) ? b : a;
}

// The range as it applies, and what the pieces inside become.
struct plan {
    instant from;
    instant to;  // at the open span's start when the range reaches it, and never after it was made
    correctionTarget target;
    internedText taskName;  // of the target task
    instant addsUntil;      // untracked time is counted up to here; `from` when it is not counted
};

bool countsUntracked(const correctionTarget& target) {
    switch (target.as) {
        case correctAs::task:
        case correctAs::general: return true;
        case correctAs::paused:
        case correctAs::idle:
        case correctAs::away:
        case correctAs::remove: return false;
    }
    return false;
}

result<plan> planOf(const ledger& l, const instant& from, const instant& to, const correctionTarget& target,
                    const instant& now) {
    if (wallBefore(to, from)) {
        return error{"The range ends before it begins."};
    }
    if (!wallBefore(from, to)) {
        return error{"The range is empty: From and To are the same."};
    }
    plan p{wallOnly(from), wallOnly(to), target, {}, {}};
    if (target.as == correctAs::task) {
        const auto named = std::find_if(l.Tasks.begin(), l.Tasks.end(), [&](const task& t) { return t.ID == target.taskId; });
        if (target.taskId <= 0 || named == l.Tasks.end()) {
            return error{"There is no such task to count the time as."};
        }
        p.taskName = internedText(named->Name);
    }
    if (l.Current && wallBefore(l.Current->Start, p.to)) {
        p.to = wallOnly(l.Current->Start);
    }
    // Time after the correction is made is not what it changes: kept out of the range, so that the
    // record of the correction names exactly the time that changed.
    if (wallBefore(now, p.to)) {
        p.to = later(wallOnly(now), p.from);
    }
    p.addsUntil = countsUntracked(target) ? wallOnly(later(p.from, earlier(p.to, now))) : p.from;
    return p;
}

// The part of `e` inside the range; none when it has no length there.
std::optional<entry> inside(const entry& e, const plan& p) {
    const instant& start = later(e.Start, p.from);
    const instant& end = earlier(e.End, p.to);
    if (!wallBefore(start, end)) {
        return std::nullopt;
    }
    entry piece = e;
    piece.Start = start;
    piece.End = end;
    return piece;
}

// What a piece inside the range becomes; none when it is removed.
std::optional<entry> corrected(entry piece, const plan& p) {
    const auto activeFor = [&](std::int64_t id, internedText name) {
        piece.App = piece.Kind == spanKind::active ? piece.App : internedText();
        piece.Kind = spanKind::active;
        piece.TaskID = id;
        piece.TaskName = name;
        return piece;
    };
    const auto kindOnly = [&](spanKind k) {
        piece.Kind = k;
        piece.App = internedText();
        return piece;
    };
    switch (p.target.as) {
        case correctAs::task: return activeFor(p.target.taskId, p.taskName);
        case correctAs::general: return activeFor(0, internedText());
        case correctAs::paused: return kindOnly(spanKind::paused);
        case correctAs::idle: return kindOnly(spanKind::idle);
        case correctAs::away: return kindOnly(spanKind::away);
        case correctAs::remove: return std::nullopt;
    }
    return std::nullopt;
}

// What `e` becomes: its part before the range, its part inside as corrected, its part after.
// Neighbours are not joined: each span keeps its own pieces before and after the range.
void piecesOf(const entry& e, const plan& p, std::vector<entry>& out) {
    const std::optional<entry> in = inside(e, p);
    if (!in) {
        out.push_back(e);
        return;
    }
    if (wallBefore(e.Start, in->Start)) {
        entry before = e;
        before.End = in->Start;
        out.push_back(before);
    }
    if (std::optional<entry> changed = corrected(*in, p)) {
        out.push_back(*changed);
    }
    if (wallBefore(in->End, e.End)) {
        entry after = e;
        after.Start = in->End;
        out.push_back(after);
    }
}

// Keeps the correction in the ledger's record of them, for merges with earlier copies.
void record(ledger& l, const plan& p, const instant& made, correctionUndo& undo) {
    l.Corrections.push_back(correctionRecord{p.from, p.to, std::string(correctAsText(p.target.as)), p.target.taskId,
                                             p.taskName.str(), wallOnly(made)});
    undo.recorded = true;
}

// Calls `each(index, piece)` for every closed span that has time inside the range, in index order.
template <class Each>
void eachOverlap(const ledger& l, const plan& p, Each each) {
    if (!wallBefore(p.from, p.to)) {
        return;
    }
    const spanView spans = l.entries();
    const closedSpans& closed = l.History;
    for (const spanRange& range : spans.overlapping(p.from, p.to)) {
        for (std::size_t i = range.first; i < std::min(range.last, closed.size()); ++i) {
            if (auto piece = inside(closed[i], p)) {
                each(i, *piece);
            }
        }
    }
}

// The stretches of the range where no closed span has time, as Active spans of the target with no
// application, in time order.
std::vector<entry> untracked(const ledger& l, const plan& p) {
    std::vector<entry> added;
    if (!wallBefore(p.from, p.addsUntil)) {
        return added;
    }
    std::vector<std::pair<instant, instant>> covered;
    eachOverlap(l, p, [&](std::size_t, const entry& piece) { covered.emplace_back(piece.Start, piece.End); });
    std::sort(covered.begin(), covered.end(), [](const auto& a, const auto& b) { return wallBefore(a.first, b.first); });
    const auto add = [&](const instant& start, const instant& end) {
        if (!wallBefore(start, end)) {
            return;
        }
        entry e;
        e.Start = wallOnly(start);
        e.End = wallOnly(end);
        e.Kind = spanKind::active;
        e.TaskID = p.target.as == correctAs::task ? p.target.taskId : 0;
        e.TaskName = p.target.as == correctAs::task ? p.taskName : internedText();
        added.push_back(e);
    };
    instant cursor = p.from;
    for (const auto& [start, end] : covered) {
        if (!wallBefore(cursor, p.addsUntil)) {
            break;
        }
        add(cursor, earlier(start, p.addsUntil));
        cursor = later(cursor, end);
    }
    add(cursor, p.addsUntil);
    return added;
}

// `pieces` with `added` among them in time order; both are in time order already.
std::vector<entry> inTimeOrder(const std::vector<entry>& pieces, const std::vector<entry>& added) {
    std::vector<entry> merged;
    merged.reserve(pieces.size() + added.size());
    std::size_t next = 0;
    for (const entry& piece : pieces) {
        for (; next < added.size() && !wallBefore(piece.Start, added[next].End); ++next) {
            merged.push_back(added[next]);
        }
        merged.push_back(piece);
    }
    merged.insert(merged.end(), added.begin() + static_cast<std::ptrdiff_t>(next), added.end());
    return merged;
}

// Where spans that begin at or after `t` and overlap no closed span go: before the first closed
// span that begins at or after `t`.
std::size_t placeFor(const ledger& l, const instant& t) {
    const spanView spans = l.entries();
    const closedSpans& closed = l.History;
    for (const spanRange& range : spans.endingFrom(t)) {
        for (std::size_t i = range.first; i < std::min(range.last, closed.size()); ++i) {
            if (!wallBefore(closed.startOf(i), t)) {
                return i;
            }
        }
    }
    return closed.size();
}

duration lengthOf(const std::vector<entry>& spans) {
    duration total{};
    for (const entry& e : spans) {
        total += e.End - e.Start;
    }
    return total;
}

std::string spansText(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " span" : " spans");
}

std::string targetText(const plan& p) {
    switch (p.target.as) {
        case correctAs::task: return "becomes " + p.taskName.str();
        case correctAs::general: return "becomes General tracking";
        case correctAs::paused: return "becomes Paused";
        case correctAs::idle: return "becomes Idle";
        case correctAs::away: return "becomes Away";
        case correctAs::remove: return "is removed";
    }
    return {};
}

int kindRank(spanKind k) {
    switch (k) {
        case spanKind::active: return 0;
        case spanKind::idle: return 1;
        case spanKind::away: return 2;
        case spanKind::paused: return 3;
        case spanKind::none: return 4;
    }
    return 5;  // a kind read from a file that the tracker does not write
}

}  // namespace

result<correctionUndo> correct(ledger& l, const instant& from, const instant& to, const correctionTarget& target,
                               const instant& now) {
    auto planned = planOf(l, from, to, target, now);
    if (!planned) {
        return planned.err();
    }
    const plan& p = planned.value();
    const std::vector<entry> added = untracked(l, p);
    std::size_t first = closedSpans::noEdit;
    std::size_t last = 0;
    eachOverlap(l, p, [&](std::size_t i, const entry&) {
        first = std::min(first, i);
        last = i + 1;
    });
    correctionUndo undo;
    if (first == closedSpans::noEdit) {
        undo.first = added.empty() ? l.History.size() : placeFor(l, added.front().Start);
        undo.count = added.size();
        if (!added.empty()) {
            l.History.splice(undo.first, undo.first, added);
            record(l, p, now, undo);
        }
        return undo;
    }
    std::vector<entry> pieces;
    pieces.reserve((last - first) + 2);
    undo.first = first;
    undo.replaced.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const entry e = l.History[i];
        undo.replaced.push_back(e);
        piecesOf(e, p, pieces);
    }
    if (!added.empty()) {
        pieces = inTimeOrder(pieces, added);
    }
    undo.count = pieces.size();
    l.History.splice(first, last, pieces);
    record(l, p, now, undo);
    return undo;
}

void undoCorrection(ledger& l, const correctionUndo& undo) {
    if (undo.recorded && !l.Corrections.empty()) {
        l.Corrections.items.pop_back();
    }
    if (undo.replaced.empty() && undo.count == 0) {
        return;
    }
    l.History.splice(undo.first, undo.first + undo.count, undo.replaced);
}

namespace {

// A sum of span lengths in whole seconds and nanoseconds: a span may last longer than the 292
// years a duration holds, and a sum of a few such lengths longer still.
struct longLength {
    std::int64_t seconds = 0;
    std::int64_t nanos = 0;  // 0 to 999,999,999

    void add(const entry& span) {
        const duration length = span.End - span.Start;
        if (length != duration::max() && length != duration::min()) {
            add(std::chrono::duration_cast<std::chrono::seconds>(length).count(),
                (length % std::chrono::seconds(1)).count());
        } else {  // saturated: the wall clock's difference
            add(span.End.unixSeconds - span.Start.unixSeconds, std::int64_t{span.End.nanos} - span.Start.nanos);
        }
    }

private:
    void add(std::int64_t moreSeconds, std::int64_t moreNanos) {
        constexpr std::int64_t nanosPerSecond = 1'000'000'000;
        nanos += moreNanos;
        const std::int64_t carried = floorDiv(nanos, nanosPerSecond);
        seconds += moreSeconds + carried;
        nanos -= carried * nanosPerSecond;
    }
};

// What a range holds: the time of each kind in its recorded spans, the Active kind first, and the
// untracked time that the correction would add.
struct tally {
    std::vector<std::pair<spanKind, longLength>> byKind;
    std::size_t spans = 0;
    duration untracked{};
};

tally tallyOf(const ledger& l, const plan& p) {
    tally t;
    eachOverlap(l, p, [&](std::size_t, const entry& piece) {
        ++t.spans;
        const auto found =
            std::find_if(t.byKind.begin(), t.byKind.end(), [&](const auto& k) { return k.first == piece.Kind; });
        if (found == t.byKind.end()) {
            t.byKind.emplace_back(piece.Kind, longLength{});
            t.byKind.back().second.add(piece);
        } else {
            found->second.add(piece);
        }
    });
    std::stable_sort(t.byKind.begin(), t.byKind.end(),
                     [](const auto& a, const auto& b) { return kindRank(a.first) < kindRank(b.first); });
    t.untracked = lengthOf(untracked(l, p));
    return t;
}

std::string kindName(spanKind k) {
    const std::string_view name = kindText(k);
    return name.empty() ? std::string("unmarked") : std::string(name);
}

// "0:05:00 of Active, 0:01:29 of Idle and 1:00:00 of untracked time": one "time" at the end.
std::string timesText(const tally& t) {
    std::vector<std::string> parts;
    for (const auto& [k, d] : t.byKind) {
        parts.push_back(hoursMinutesSeconds(d.seconds) + " of " + kindName(k));
    }
    if (t.untracked > duration::zero()) {
        parts.push_back(hoursMinutesSeconds(t.untracked) + " of untracked");
    }
    std::string line;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            line += k + 1 == parts.size() ? " and " : ", ";
        }
        line += parts[k];
    }
    return line + " time";
}

}  // namespace

bool correctSpan(const entry& e, const correctionRecord& c, std::vector<entry>& out) {
    const std::optional<correctAs> as = correctAsOf(c.As);
    if (!as) {
        out.push_back(e);
        return false;
    }
    const plan p{wallOnly(c.From), wallOnly(c.To), correctionTarget{*as, c.TaskID},
                 *as == correctAs::task ? internedText(c.TaskName) : internedText(), wallOnly(c.From)};
    if (!wallBefore(p.from, p.to) || !inside(e, p)) {
        out.push_back(e);
        return false;
    }
    piecesOf(e, p, out);
    return true;
}

// The plan of a correction and what its range holds, for the texts that describe it.
result<std::pair<plan, tally>> plannedTally(const ledger& l, const instant& from, const instant& to,
                                            const correctionTarget& target, const instant& now) {
    auto planned = planOf(l, from, to, target, now);
    if (!planned) {
        return planned.err();
    }
    tally t = tallyOf(l, planned.value());
    return std::pair<plan, tally>{std::move(planned).value(), std::move(t)};
}

result<std::string> describeCorrection(const ledger& l, const instant& from, const instant& to,
                                       const correctionTarget& target, const instant& now) {
    const auto planned = plannedTally(l, from, to, target, now);
    if (!planned) {
        return planned.err();
    }
    const auto& [p, t] = planned.value();
    const std::string untrackedText = hoursMinutesSeconds(t.untracked) + " of untracked time";
    if (t.spans == 0) {
        if (t.untracked > duration::zero()) {
            return untrackedText + " " + targetText(p);
        }
        return std::string("Nothing is tracked in that range.");
    }
    std::string line;
    for (std::size_t k = 0; k < t.byKind.size(); ++k) {
        if (k > 0) {
            line += k + 1 == t.byKind.size() ? " and " : ", ";
        }
        line += hoursMinutesSeconds(t.byKind[k].second.seconds) + " of " + kindName(t.byKind[k].first) + " time";
    }
    line += " in " + spansText(t.spans);
    if (t.untracked > duration::zero()) {
        line += " plus " + untrackedText;
    }
    return line + " " + targetText(p);
}

result<std::string> describeTakingBack(const ledger& l, const instant& from, const instant& to,
                                       const correctionTarget& target, const instant& now) {
    const auto planned = plannedTally(l, from, to, target, now);
    if (!planned) {
        return planned.err();
    }
    const auto& [p, t] = planned.value();
    if (t.spans == 0 && t.untracked <= duration::zero()) {
        return std::string("Took back a correction that changed nothing.");
    }
    std::string what;
    switch (target.as) {
        case correctAs::task: what = p.taskName.str() + " for "; break;
        case correctAs::general: what = "General tracking for "; break;
        case correctAs::paused: what = "Paused for "; break;
        case correctAs::idle: what = "Idle for "; break;
        case correctAs::away: what = "Away for "; break;
        case correctAs::remove: what = "the removal of "; break;
    }
    return "Took back: " + what + timesText(t) + ".";
}

std::string_view correctAsText(correctAs as) {
    switch (as) {
        case correctAs::task: return "Task";
        case correctAs::general: return "General";
        case correctAs::paused: return "Paused";
        case correctAs::idle: return "Idle";
        case correctAs::away: return "Away";
        case correctAs::remove: return "Remove";
    }
    return {};
}

std::optional<correctAs> correctAsOf(std::string_view text) {
    for (const correctAs as : {correctAs::task, correctAs::general, correctAs::paused, correctAs::idle, correctAs::away,
                               correctAs::remove}) {
        if (correctAsText(as) == text) {
            return as;
        }
    }
    return std::nullopt;
}

std::string hoursMinutesSeconds(duration d) {
    return hoursMinutesSeconds(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

std::string hoursMinutesSeconds(std::int64_t seconds) {
    const std::int64_t total = std::max<std::int64_t>(0, seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    return text;
}

}  // namespace lumbrel
