/*
 * Checks that an owning wrapper calls its release function once for a handle, whether the handle
 * leaves by destruction, assignment, reset or hand-over. The release functor writes into a log
 * that the test declares before the owners, so the log outlives them and can be read once the
 * inner scope has closed. The value 0 counts as no handle and must leave no mark in the log.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ledger/base/owned.h"

namespace lumbrel {
namespace {

// Records every handle given back, and answers what the test says.
struct ledgerOfReleases {
    std::vector<int> released;
    bool answer = true;
};

struct recordingRelease {
    ledgerOfReleases* log = nullptr;
    bool operator()(int h) const {
        log->released.push_back(h);
        return log->answer;
    }
};

using ownedInt = owned<int, recordingRelease>;

TEST(Owned, ReleasesEachHandleOnceOnEveryWayOut) {
    ledgerOfReleases log;
    {
        ownedInt first(7, {&log});
        ownedInt moved(std::move(first));
        EXPECT_FALSE(first) << "a moved-from owner holds nothing";
        EXPECT_EQ(moved.get(), 7);

        ownedInt target(8, {&log});
        target = std::move(moved);  // gives 8 back before taking 7
        EXPECT_EQ(log.released, std::vector<int>{8});
        EXPECT_EQ(target.get(), 7);

        ownedInt none(0, {&log});
        EXPECT_FALSE(none) << "the empty value is no handle";
    }
    // 8 was logged by the assignment and 7 when `target` left the scope, hence the order.
    EXPECT_EQ(log.released, (std::vector<int>{8, 7})) << "7 once, nothing for the moved-from or the empty owner";
}

TEST(Owned, ResetReportsWhatTheReleaseAnswered) {
    const struct {
        const char* label;
        int handle;
        bool answer;
        bool reported;
        std::vector<int> released;
    } cases[] = {
        {"a release that succeeds", 3, true, true, {3}},
        {"a release that fails", 3, false, false, {3}},
        {"nothing to release", 0, false, true, {}},
    };
    for (const auto& c : cases) {
        ledgerOfReleases log;
        log.answer = c.answer;
        ownedInt h(c.handle, {&log});
        // An empty owner reports success without asking the release: the third row's log would
        // answer false, yet true is expected.
        EXPECT_EQ(h.reset(), c.reported) << c.label;
        EXPECT_FALSE(h) << c.label;
        EXPECT_TRUE(h.reset()) << c.label << ": a second reset finds nothing";
        EXPECT_EQ(log.released, c.released) << c.label << ": released once";
    }
}

TEST(Owned, HandingOverGivesTheHandleUpWithoutReleasingIt) {
    ledgerOfReleases log;
    {
        ownedInt first(5, {&log});
        ownedInt taker(first.handOver(), {&log});
        EXPECT_FALSE(first) << "the first owner holds nothing once it handed over";
        EXPECT_EQ(taker.get(), 5);
        // Checked while both owners are alive, so a release by the hand-over itself would show
        // here.
        EXPECT_TRUE(log.released.empty());
    }
    EXPECT_EQ(log.released, std::vector<int>{5}) << "released once, by the new owner";
}

}  // namespace
}  // namespace lumbrel
