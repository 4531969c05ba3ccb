/*
 * Builds a ledger with fixed, varied content and compares two ledgers field by field, reporting
 * differences through GoogleTest. The comparison goes down from ledger to entry to instant, and
 * the entry and instant checks get a `where` text that grows on the way, so that a failure names
 * its place. Plain fields use EXPECT and let the comparison go on, while list sizes and the
 * presence of the open span use ASSERT, because the code after them indexes or dereferences.
 */
#pragma once
// Ledgers that exercise every form the history file has, for the codec and store tests.
#include <gtest/gtest.h>

#include <string>

#include "ledger/ledger.h"

namespace lumbrel::samples {

// 2025-03-04T00:00:00Z
inline constexpr std::int64_t march4 = 1741046400;

inline entry span(instant start, instant end, std::int64_t taskID, std::string taskName, std::string app,
                  spanKind kind) {
    return entry{start, end, taskID, taskName, app, kind};
}

// Tasks with awkward names, closed spans in several zones and with fractions of every length,
// and an open span.
inline ledger varied() {
    ledger l;
    l.Tasks.push_back(task{1, "R&D <core>", false});
    l.Tasks.push_back(task{4, "Schreibtisch \"Büro\" \\ 日本語 😀", true});
    l.Tasks.push_back(task{7, std::string("tab\tnew\nline\x01\x1f \xE2\x80\xA8 \xE2\x80\xA9"), false});
    // The last offset is half an hour west: its hour part is zero, so the sign has to survive
    // without a nonzero hour to carry it.
    const std::int32_t offsets[] = {0, 3600, -5 * 3600 - 1800, 14 * 3600, -1800};
    // No fraction, then fractions of one to nine digits.
    const std::int32_t fractions[] = {0,         500'000'000, 120'000'000, 123'000'000, 123'400'000, 123'450'000,
                                      123'456'000, 123'456'700, 123'456'780, 123'456'789, 1,           999'999'999};
    const spanKind kinds[] = {kind::active, kind::idle, kind::away, kind::paused};
    // The lists have different lengths, so zone, fraction, kind and task vary independently. End
    // takes its fraction five places ahead of Start: span 0 starts with none and ends with .12345.
    // Starts are 600 seconds apart and an end comes less than 600 seconds after its start, so the
    // spans stay in order without overlap.
    for (int i = 0; i < 40; ++i) {
        const std::int32_t offset = offsets[i % 5];
        const instant start = instant::fixed(march4 + i * 600, fractions[i % 12], offset);
        const instant end = instant::fixed(march4 + i * 600 + 599, fractions[(i + 5) % 12], offset);
        const spanKind k = kinds[i % 4];
        const std::string app = k == kind::active ? "app" + std::to_string(i) + ".exe" : "";
        // Every third span belongs to no task and has TaskID 0 with an empty name; the others
        // carry the id and the name of the second task.
        const bool general = i % 3 == 0;
        l.History.push_back(span(start, end, general ? 0 : 4, general ? "" : l.Tasks[1].Name, app, k));
    }
    // A full day after the first span, well past the last closed one, since 40 spans of 600
    // seconds cover only 24000 seconds.
    l.Current = span(instant::fixed(march4 + 86400, 5, 3600), instant::fixed(march4 + 86400 + 13, 0, 3600), 1,
                     "R&D <core>", "notepad", kind::active);
    l.SessionStart = l.Current->Start;
    // Equal to the highest task id. Loading raises a lower value, so a smaller number here would
    // not survive a round trip.
    l.NextTaskID = 7;
    return l;
}

// Compares how the instant is written, not only the moment: 10:00Z and 11:00+01:00 are the same
// moment but fail on the offset.
inline void expectSameInstant(const instant& a, const instant& b, const std::string& where) {
    EXPECT_EQ(a.unixSeconds, b.unixSeconds) << where;
    EXPECT_EQ(a.nanos, b.nanos) << where;
    EXPECT_EQ(a.offset, b.offset) << where;
}

inline void expectSameEntry(const entry& a, const entry& b, const std::string& where) {
    expectSameInstant(a.Start, b.Start, where + ".Start");
    expectSameInstant(a.End, b.End, where + ".End");
    EXPECT_EQ(a.TaskID, b.TaskID) << where;
    EXPECT_EQ(a.TaskName, b.TaskName) << where;
    EXPECT_EQ(a.App, b.App) << where;
    EXPECT_EQ(a.Kind, b.Kind) << where;
}

// Field by field, instants with the zone they are written in.
inline void expectSameLedger(const ledger& a, const ledger& b) {
    EXPECT_EQ(a.Version, b.Version);
    ASSERT_EQ(a.Tasks.size(), b.Tasks.size());
    // An empty list is written as null or as [] depending on everHeld, so two empty lists can
    // still differ in the file.
    EXPECT_EQ(a.Tasks.everHeld, b.Tasks.everHeld);
    for (std::size_t i = 0; i < a.Tasks.size(); ++i) {
        EXPECT_EQ(a.Tasks[i].ID, b.Tasks[i].ID);
        EXPECT_EQ(a.Tasks[i].Name, b.Tasks[i].Name);
        EXPECT_EQ(a.Tasks[i].Weekly, b.Tasks[i].Weekly);
    }
    ASSERT_EQ(a.History.size(), b.History.size());
    EXPECT_EQ(a.History.everHeld, b.History.everHeld);
    for (std::size_t i = 0; i < a.History.size(); ++i) {
        expectSameEntry(a.History[i], b.History[i], "History[" + std::to_string(i) + "]");
    }
    ASSERT_EQ(a.Current.has_value(), b.Current.has_value());
    if (a.Current) {
        expectSameEntry(*a.Current, *b.Current, "Current");
    }
    expectSameInstant(a.SessionStart, b.SessionStart, "SessionStart");
    EXPECT_EQ(a.NextTaskID, b.NextTaskID);
}

}  // namespace lumbrel::samples
