// Local times typed around the daylight-saving changes of the Windows zone that Wine takes from
// TZ: the Correct window reads its fields on Windows, with the Win32 zone functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ledger/time/local_moment.h"
#include "tests/ledger/typed_moment_cases.h"

namespace lumbrel {
namespace {

TEST(TypedMomentsOnWindows, AroundTheZonesClockChanges) {
    const char* tz = std::getenv("TZ");
    const testing::zoneMoments* zone = nullptr;
    for (const auto& candidate : testing::typedMomentsByZone()) {
        if (tz != nullptr && candidate.tz == tz) {
            zone = &candidate;
        }
    }
    if (zone == nullptr) {
        GTEST_SKIP() << "no cases for TZ " << (tz ? tz : "unset");
    }
    const instant now = toLocal(*parseRfc3339("2025-06-01T12:00:00Z"));
    for (const auto& c : zone->cases) {
        const auto read = readLocalMoment(c.text, c.alone, now);
        EXPECT_EQ(read ? formatRfc3339(read.value()) : "refused: " + read.err().text,
                  c.refused ? std::string("refused: ") + c.expected : c.expected)
            << c.label;
    }
    // The second showing of a repeated time is written with its offset, and reads back as itself.
    for (const auto& c : zone->cases) {
        if (!c.refused) {
            const instant t = *parseRfc3339(c.expected);
            const auto back = readLocalMoment(localMomentText(t), dateAlone::dayStart, now);
            ASSERT_TRUE(back) << c.label;
            EXPECT_EQ(back.value().unixSeconds, t.unixSeconds) << c.label << ": " << localMomentText(t);
        }
    }
}

}  // namespace
}  // namespace lumbrel
