/*
 * Checks when a return to work is reported as an absence, and the sentence that tells of it. The
 * first test builds ledgers by hand, so that it can set up each situation directly; the second
 * lets the ledger's own sampling produce the spans. Both ask with the number of spans closed
 * before the latest sample, and both fix the zone to UTC so that the clock times in the sentences
 * do not depend on the machine.
 */
#include "ledger/absence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/timeline.h"

namespace lumbrel {
namespace {

using timeline::at;
using timeline::span;

// `closed` is the history as it stands after the sample and `open` the span then running. An empty
// `expected` means that no absence may be reported.
struct absenceCase {
    const char* label;
    const char* sessionStart;
    std::vector<entry> closed;
    entry open;
    std::size_t closedBefore;  // closed spans before the sample that ended the stretch
    std::optional<std::string> expected;
};

TEST(Absence, IsFoundWhenTheUserComesBackFromIdleOrLongAwayTime) {
    const testing::scopedZone utc("UTC");
    // The return to work at 09:47 that most of the cases share, one second old.
    const entry activeFrom0947 = span(kind::active, "code", "09:47:00", "09:47:01");
    // An Idle span counts from five minutes before its start, an Away span from its start: Idle
    // from 09:15 gives 09:10, and 37 minutes up to 09:47. The session's start is the lower bound:
    // Idle from 09:02 would give 08:57 but is cut to 09:00, so 47 minutes.
    const absenceCase cases[] = {
        // last input 09:10; Idle from 09:15; back at 09:47
        // [Active--------)[Idle------------)[Active open
        // 09:00     09:10 09:15             09:47
        {"Idle time, with the five minutes before it",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:15:00"), span(kind::idle, "", "09:15:00", "09:47:00")},
         activeFrom0947,
         1,
         "You were away 09:10\u201309:47 (37 min)"},
        {"Away for less than five minutes does not count",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:44:00"), span(kind::away, "", "09:44:00", "09:47:00")},
         activeFrom0947,
         1,
         std::nullopt},
        {"Away for five minutes counts from its start",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:42:00"), span(kind::away, "", "09:42:00", "09:47:00")},
         activeFrom0947,
         1,
         "You were away 09:42\u201309:47 (5 min)"},
        // idle, then the session locked while away from the desk
        // [Active---)[Idle----)[Away---------)[Active open
        {"Idle then Away: one stretch from the last input",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:20:00"), span(kind::idle, "", "09:20:00", "09:30:00"),
          span(kind::away, "", "09:30:00", "09:47:00")},
         activeFrom0947,
         2,
         "You were away 09:15\u201309:47 (32 min)"},
        {"over an hour",
         "08:00:00",
         {span(kind::active, "code", "08:00:00", "08:40:00"), span(kind::away, "", "08:40:00", "09:47:00")},
         activeFrom0947,
         1,
         "You were away 08:40\u201309:47 (1 h 7 min)"},
        {"never before the session began",
         "09:00:00",
         {span(kind::idle, "", "09:02:00", "09:47:00")},
         activeFrom0947,
         0,
         "You were away 09:00\u201309:47 (47 min)"},
        {"no span closed by this sample",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:15:00"), span(kind::idle, "", "09:15:00", "09:47:00")},
         activeFrom0947,
         2,
         std::nullopt},
        {"back to a pause, not to work",
         "09:00:00",
         {span(kind::active, "code", "09:00:00", "09:15:00"), span(kind::idle, "", "09:15:00", "09:47:00")},
         span(kind::paused, "", "09:47:00", "09:47:01"),
         1,
         std::nullopt},
        {"an Active span closed last: the application changed",
         "09:00:00",
         {span(kind::idle, "", "09:15:00", "09:40:00"), span(kind::active, "code", "09:40:00", "09:47:00")},
         activeFrom0947,
         1,
         std::nullopt},
    };
    for (const absenceCase& c : cases) {
        ledger l;
        for (const entry& e : c.closed) {
            l.History.push_back(e);
        }
        l.Current = c.open;
        l.SessionStart = at(c.sessionStart);
        const std::optional<absence> found = absenceEnded(l, c.closedBefore);
        // Stops the test on a mismatch, so that below `expected` holds a sentence whenever `found`
        // holds an absence.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.label;
        if (found) {
            EXPECT_EQ(absenceText(*found), *c.expected) << c.label;
        }
    }
}

// Through the sampling rule itself, one sample a second: the Idle span it opens and the sample
// that ends it.
TEST(Absence, FollowsTheSamplingRule) {
    const testing::scopedZone utc("UTC");
    ledger l;
    l.start(at("09:00:00"), task{}, "code");
    std::int64_t lastInput = 0;
    std::optional<absence> found;
    for (std::int64_t s = 1; s <= 40 * 60; ++s) {
        // Input comes each second up to s = 599 (09:09:59) and again at s = 2400 (09:40:00).
        // Between them the idle time handed to the ledger grows, for example to 301 seconds at s =
        // 900, and the last sample brings it back to 0.
        const bool typing = s < 10 * 60 || s == 40 * 60;
        if (typing) {
            lastInput = s;
        }
        // Taken before the sample: afterwards the spans it closes would count as old ones, and the
        // absence would go unseen.
        const std::size_t closedBefore = l.History.size();
        l.sample(at("09:00:00") + std::chrono::seconds(s), std::chrono::seconds(s - lastInput), "code");
        // Asked after every sample, so an absence reported too early or a second time shows up
        // too, not just a missing one.
        if (auto a = absenceEnded(l, closedBefore)) {
            EXPECT_FALSE(found) << "found twice";
            found = a;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(absenceText(*found), "You were away 09:10\u201309:40 (30 min)");
}

}  // namespace
}  // namespace lumbrel
