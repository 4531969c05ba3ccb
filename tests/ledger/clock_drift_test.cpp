// A wall clock that drifts or is slewed against the monotonic clock: the spans follow it without
// splitting, and never overlap. Only a step between two consecutive samples is a change of the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using namespace std::chrono_literals;
using timeline::at;
using timeline::wallOnly;

constexpr std::int64_t hour = 3600;

// How far the wall clock is ahead of the monotonic one, by the monotonic second since 08:00.
using wallOffset = std::function<duration(std::int64_t second)>;

duration ppm(std::int64_t second, std::int64_t partsPerMillion) {
    return std::chrono::nanoseconds(second * 1'000'000'000 / 1'000'000 * partsPerMillion);
}

// A slew as time synchronisation makes it: from `from` on the wall clock runs at `rate` parts
// per million until it has moved by `total`, then keeps that distance.
duration slew(std::int64_t second, std::int64_t from, std::int64_t rate, duration total) {
    if (second <= from) {
        return 0ns;
    }
    const duration moved = ppm(second - from, rate);
    return total < 0ns ? std::max(moved, total) : std::min(moved, total);
}

struct drift {
    const char* label;
    wallOffset offset;
    int changes;  // steps of more than a second between two samples
};

// samples  08:00:00, then every second for eight hours; application A and B take turns every
//          half hour, the user always at the keyboard
// wall     08:00:00 ... drifting or slewed by a few seconds by 16:00
// spans    [Active A--)[Active B--)[Active A-- ... sixteen of them, each starting where the last
//          ended on the wall clock, plus one split at each real change of the clock
TEST(ClockDrift, EightHoursOfDriftOrSlewSplitOnlyAtRealChanges) {
    const drift cases[] = {
        {"steady clock", [](std::int64_t) { return 0ns; }, 0},
        {"100 ppm fast", [](std::int64_t s) { return ppm(s, 100); }, 0},
        {"100 ppm slow", [](std::int64_t s) { return ppm(s, -100); }, 0},
        {"slewed back two seconds at 500 ppm after an hour",
         [](std::int64_t s) { return slew(s, hour, -500, -2s); }, 0},
        {"slewed forward three seconds at 500 ppm after two hours",
         [](std::int64_t s) { return slew(s, 2 * hour, 500, 3s); }, 0},
        {"100 ppm slow, then slewed forward to catch up",
         [](std::int64_t s) { return ppm(s, -100) + slew(s, 4 * hour, 500, 2s); }, 0},
        // Corrections in steps below a second, backwards too: the written time stands still
        // until the wall clock is past the last sample again.
        {"stepped back 0.6 s every ten minutes",
         [](std::int64_t s) { return -600ms * (s / 600); }, 0},
        {"stepped forward 0.9 s every ten minutes",
         [](std::int64_t s) { return 900ms * (s / 600); }, 0},
        {"100 ppm fast, set forward an hour at 12:00",
         [](std::int64_t s) { return ppm(s, 100) + (s >= 4 * hour ? 1h : 0h); }, 1},
        {"100 ppm slow, set back an hour at 13:00",
         [](std::int64_t s) { return ppm(s, -100) - (s >= 5 * hour ? 1h : 0h); }, 1},
    };
    for (const drift& c : cases) {
        SCOPED_TRACE(c.label);
        const auto sampleAt = [&](std::int64_t second) {
            return timeline::wallShifted(at("08:00:00") + std::chrono::seconds(second), c.offset(second));
        };
        ledger l;
        l.start(sampleAt(0), task{}, "A");
        const std::int64_t last = 8 * hour;
        for (std::int64_t s = 1; s <= last; ++s) {
            l.sample(sampleAt(s), 200ms, ((s - 1) / 1800) % 2 == 0 ? "A" : "B");
        }
        const std::vector<entry> all(l.entries().begin(), l.entries().end());
        ASSERT_EQ(all.size(), 16u + c.changes);
        int changesSeen = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const entry& e = all[i];
            EXPECT_EQ(e.Kind, kind::active) << timeline::describe(e);
            EXPECT_LE(wallOnly(e.Start), wallOnly(e.End)) << "span " << i << " runs backwards";
            if (i == 0) {
                continue;
            }
            const entry& before = all[i - 1];
            EXPECT_EQ(e.Start, before.End) << "span " << i << " by the monotonic clock";
            if (e.App == before.App) {
                ++changesSeen;  // a split that is not an application change
                continue;
            }
            // An application change: the next span starts on the wall clock where the last ended.
            EXPECT_EQ(wallOnly(e.Start), wallOnly(before.End)) << "span " << i;
        }
        EXPECT_EQ(changesSeen, c.changes);
        // The open span ends where the wall clock of the last sample is.
        EXPECT_EQ(wallOnly(all.back().End), wallOnly(sampleAt(last)));
        if (c.changes == 0) {
            EXPECT_EQ(wallOnly(all.back().End) - wallOnly(all.front().Start), 8h + c.offset(last));
        }
    }
}

// Spans that follow each other never overlap on the wall clock, whatever the drift, once they
// are written and read back without monotonic readings; only a clock set back may repeat time.
TEST(ClockDrift, NoTwoSpansOverlapOnTheWallClock) {
    const struct {
        const char* label;
        std::vector<duration> steps;   // monotonic time between samples
        std::vector<duration> offsets; // wall ahead of monotonic, at each sample
    } cases[] = {
        // mono  0    0.2  0.4  0.6  1.6
        // wall  0    0.2  -0.1 0.1  1.1    stepped back half a second between two quick samples
        {"a step back of half a second between quick samples",
         {200ms, 200ms, 200ms, 1s}, {0ms, -500ms, -500ms, -500ms}},
        // mono  0    1    2    3
        // wall  0    2    3    4        a step of a whole second forward is followed
        {"a step forward of exactly a second", {1s, 1s, 1s}, {1s, 1s, 1s}},
        {"a step back of exactly a second", {1s, 1s, 1s}, {-1s, -1s, -1s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ledger l;
        instant mono = at("09:00:00");
        l.start(mono, task{}, "A");
        const char* apps[] = {"A", "B"};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            mono = mono + c.steps[i];
            l.sample(timeline::wallShifted(mono, c.offsets[i]), 0s, apps[i % 2]);
        }
        // The first sample keeps application A; every later one changes it.
        ASSERT_EQ(l.entries().size(), c.steps.size()) << "one span per application change, no other split";
        const std::vector<entry> all(l.entries().begin(), l.entries().end());
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_LE(wallOnly(all[i].Start), wallOnly(all[i].End)) << timeline::describe(all[i]);
            if (i > 0) {
                EXPECT_EQ(wallOnly(all[i].Start), wallOnly(all[i - 1].End)) << "span " << i;
            }
        }
    }
}

}  // namespace
}  // namespace lumbrel
