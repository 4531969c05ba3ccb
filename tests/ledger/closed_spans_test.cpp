#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ledger/closed_spans.h"
#include "ledger/history/history_codec.h"
#include "ledger/ledger.h"
#include "tests/ledger/history_samples.h"

namespace lumbrel {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t year0 = -62167219200;            // 0000-01-01T00:00:00Z, the file's first instant
constexpr std::int64_t year9999End = 253402300799;     // 9999-12-31T23:59:59Z, its last whole second
constexpr std::int64_t march4 = 1741046400;            // 2025-03-04T00:00:00Z
constexpr std::int32_t maxFileOffset = 23 * 3600 + 59 * 60;  // +23:59, the widest offset the file writes

instant at(std::int64_t unixSeconds, std::int32_t nanos = 0, std::int32_t offset = 0) {
    return instant::fixed(unixSeconds, nanos, offset);
}

instant localAt(std::int64_t unixSeconds, std::int32_t offset) {
    instant t = at(unixSeconds, 0, offset);
    t.local = true;
    return t;
}

instant timed(instant t, std::int64_t mono) {
    t.hasMono = true;
    t.mono = mono;
    return t;
}

entry spanOf(instant start, instant end, std::int64_t taskId = 0, std::string_view taskName = "",
             std::string_view app = "", spanKind k = kind::active) {
    return entry{start, end, taskId, taskName, app, k};
}

// What the file does not carry: the local flag and the monotonic reading, where there is one.
void expectSameReadings(const instant& a, const instant& b, const std::string& where) {
    EXPECT_EQ(a.local, b.local) << where;
    ASSERT_EQ(a.hasMono, b.hasMono) << where;
    if (a.hasMono) {
        EXPECT_EQ(a.mono, b.mono) << where;
    }
}

// Every field.
void expectIdentical(const instant& a, const instant& b, const std::string& where) {
    samples::expectSameInstant(a, b, where);
    expectSameReadings(a, b, where);
}

void expectIdentical(const entry& a, const entry& b, const std::string& where) {
    samples::expectSameEntry(a, b, where);
    expectSameReadings(a.Start, b.Start, where + ".Start");
    expectSameReadings(a.End, b.End, where + ".End");
}

struct roundTripCase {
    const char* label;
    entry span;
};

std::vector<roundTripCase> edgeCases() {
    return {
        {"the zero instant at both ends, every other field empty", entry{}},
        {"nanos 0 and 999,999,999", spanOf(at(march4, 0), at(march4 + 60, 999'999'999))},
        {"offsets at the limits the file writes", spanOf(at(march4, 1, maxFileOffset), at(march4 + 1, 2, -maxFileOffset))},
        {"local offsets, one with the seconds of local mean time",
         spanOf(localAt(-3'000'000'000, 53 * 60 + 28), localAt(march4, 3600))},
        {"the same moment with a fixed offset and with the local one", spanOf(at(march4, 5, 3600), localAt(march4, 3600))},
        {"the first and the last instant the file can hold", spanOf(at(year0), at(year9999End, 999'999'999))},
        {"monotonic readings at their limits", spanOf(timed(at(march4), int64Min), timed(at(march4 + 1), int64Max))},
        {"a monotonic reading of 0 at the start only", spanOf(timed(localAt(march4, 3600), 0), localAt(march4 + 5, 3600))},
        {"a monotonic reading at the end only", spanOf(at(march4), timed(at(march4 + 5), -1))},
        {"the largest task id with names", spanOf(at(march4), at(march4 + 1), int64Max, "R&D <core>", "notepad")},
        {"the most negative task id", spanOf(at(march4), at(march4 + 1), int64Min, "Inbox", "", kind::idle)},
        {"a kind with a text of its own", spanOf(at(march4), at(march4 + 1), 3, "日本語", "Editor", kindOf("Lunch"))},
        {"no kind", spanOf(at(march4), at(march4 + 1), -1, "", "", spanKind::none)},
    };
}

// A closed span reads back exactly as it was appended, whether it is the only one or lies among
// others with and without monotonic readings, and however it is read.
TEST(ClosedSpans, EverySpanReadsBackAsAppended) {
    const std::vector<roundTripCase> cases = edgeCases();
    for (const roundTripCase& c : cases) {
        closedSpans alone;
        alone.push_back(c.span);
        ASSERT_EQ(alone.size(), 1U) << c.label;
        expectIdentical(alone[0], c.span, std::string(c.label) + ", alone");
        expectIdentical(alone.back(), c.span, std::string(c.label) + ", back()");
        expectIdentical(alone.startOf(0), c.span.Start, std::string(c.label) + ", startOf");
        expectIdentical(alone.endOf(0), c.span.End, std::string(c.label) + ", endOf");
    }
    closedSpans together;
    together.push_back(spanOf(at(march4 - 60), at(march4 - 30)));  // plain spans before the first reading
    for (const roundTripCase& c : cases) {
        together.push_back(c.span);
    }
    ASSERT_EQ(together.size(), cases.size() + 1);
    std::size_t i = 1;
    for (const entry& e : together) {
        if (i > 1) {  // the first element is the plain span pushed ahead of the cases
            expectIdentical(e, cases[i - 2].span, std::string(cases[i - 2].label) + ", among others");
        }
        ++i;
    }
}

// What the file can hold comes back from it through both readers, and is written again as it was.
TEST(ClosedSpans, EdgeCasesSurviveTheFile) {
    for (const roundTripCase& c : edgeCases()) {
        if (c.span.Start.hasMono || c.span.End.hasMono) {
            continue;  // the file carries no monotonic readings
        }
        ledger l;
        l.History.push_back(c.span);
        const std::string text = encodeHistory(l);
        ledger direct;
        direct.Version = 0;
        ASSERT_TRUE(decodeHistory(text, direct).ok()) << c.label;
        ledger general;
        general.Version = 0;
        ASSERT_TRUE(decodeHistoryGeneral(text, general).ok()) << c.label;
        for (const ledger* read : {&direct, &general}) {
            ASSERT_EQ(read->History.size(), 1U) << c.label;
            const entry e = read->History[0];
            for (const auto& [got, want] : {std::pair{e.Start, c.span.Start}, std::pair{e.End, c.span.End}}) {
                EXPECT_EQ(got.unixSeconds, want.unixSeconds) << c.label;
                EXPECT_EQ(got.nanos, want.nanos) << c.label;
                if (want.offset % 60 == 0) {  // the file cuts an offset with seconds to whole minutes
                    EXPECT_EQ(got.offset, want.offset) << c.label;
                }
            }
            EXPECT_EQ(e.TaskID, c.span.TaskID) << c.label;
            EXPECT_EQ(e.TaskName, c.span.TaskName) << c.label;
            EXPECT_EQ(e.App, c.span.App) << c.label;
            EXPECT_EQ(e.Kind, c.span.Kind) << c.label;
            EXPECT_EQ(encodeHistory(*read), text) << c.label;
        }
    }
}

// Monotonic readings lie beside the spans from the first one that has a reading on; cutting the
// list back and appending again keeps each reading with its own span.
//
//   appended   [plain 0][plain 1][timed 2][plain 3][timed 4]
//   cut to 3   [plain 0][plain 1][timed 2]  + [plain 3'][timed 4']
//   cut to 1   [plain 0]                    + [timed 1''][plain 2'']
TEST(ClosedSpans, ReadingsStayWithTheirSpansAcrossCuts) {
    const auto plainSpan = [](int k) { return spanOf(at(march4 + 10 * k), at(march4 + 10 * k + 5)); };
    const auto timedSpan = [](int k, std::int64_t mono) {
        return spanOf(timed(at(march4 + 10 * k), mono), timed(at(march4 + 10 * k + 5), mono + 5));
    };
    const auto expectAll = [](const closedSpans& spans, const std::vector<entry>& expected, const char* when) {
        ASSERT_EQ(spans.size(), expected.size()) << when;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expectIdentical(spans[i], expected[i], std::string(when) + ", span " + std::to_string(i));
        }
    };
    closedSpans spans;
    std::vector<entry> expected = {plainSpan(0), plainSpan(1), timedSpan(2, 100), plainSpan(3), timedSpan(4, 400)};
    for (const entry& e : expected) {
        spans.push_back(e);
    }
    expectAll(spans, expected, "appended");

    const closedSpans copy = spans;
    spans.truncate(3);
    expected.resize(3);
    expected.push_back(plainSpan(3));
    expected.push_back(timedSpan(4, 4'000));
    spans.push_back(expected[3]);
    spans.push_back(expected[4]);
    expectAll(spans, expected, "cut to 3 and appended");
    EXPECT_EQ(copy[4].End.mono, 405) << "a copy keeps its own readings";

    spans.truncate(1);
    expected.resize(1);
    expected.push_back(timedSpan(1, 77));
    expected.push_back(plainSpan(2));
    spans.push_back(expected[1]);
    spans.push_back(expected[2]);
    expectAll(spans, expected, "cut to 1 and appended");

    spans.truncate(10);
    EXPECT_EQ(spans.size(), 3U) << "cutting to more spans than there are keeps them all";
    spans.clear();
    EXPECT_TRUE(spans.empty());
    EXPECT_TRUE(spans.everHeld) << "an emptied history is still written as []";
    spans.push_back(timedSpan(0, 9));
    expectAll(spans, {timedSpan(0, 9)}, "emptied and appended");
}


// A splice replaces a run of spans, and every span reads back as the same list built afresh would
// give it: with and without monotonic readings before, inside and after the run.
TEST(ClosedSpans, ASpliceReadsBackAsTheListBuiltAfresh) {
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    const auto next = [&seed](std::uint64_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<std::size_t>(seed % n);
    };
    const auto randomSpan = [&](int k) {
        instant start = at(march4 + 10 * k);
        instant end = at(march4 + 10 * k + 5);
        if (next(3) == 0) {
            start = timed(start, 1000 * k);
        }
        if (next(3) == 0) {
            end = timed(end, 1000 * k + 5);
        }
        return spanOf(start, end, k % 3, k % 3 == 0 ? "" : "Task", next(2) == 0 ? "code" : "");
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<entry> expected;
        closedSpans spans;
        const std::size_t count = next(12);
        for (std::size_t i = 0; i < count; ++i) {
            expected.push_back(randomSpan(static_cast<int>(i)));
            spans.push_back(expected.back());
        }
        for (int step = 0; step < 3; ++step) {
            const std::size_t first = next(expected.size() + 1);
            const std::size_t last = first + next(expected.size() - first + 1);
            std::vector<entry> with;
            for (std::size_t i = next(4); i > 0; --i) {
                with.push_back(randomSpan(static_cast<int>(100 + next(50))));
            }
            spans.splice(first, last, with);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(first),
                           expected.begin() + static_cast<std::ptrdiff_t>(last));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(first), with.begin(), with.end());
            const std::string where = "round " + std::to_string(round) + ", step " + std::to_string(step);
            ASSERT_EQ(spans.size(), expected.size()) << where;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                expectIdentical(spans[i], expected[i], where + ", span " + std::to_string(i));
            }
            // Appending goes on as after any other change.
            expected.push_back(randomSpan(200 + step));
            spans.push_back(expected.back());
            expectIdentical(spans.back(), expected.back(), where + ", appended");
        }
        EXPECT_EQ(spans.firstEditedSince(0) == closedSpans::noEdit, false);
    }
}

}  // namespace
}  // namespace lumbrel
