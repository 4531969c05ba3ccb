// The cached local-time text of the CSV export against the general formatter, instant by instant,
// through daylight-saving changes, zones with odd offsets, local mean time and times out of order.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ledger/time/instant.h"
#include "ledger/time/local_seconds_text.h"
#include "ledger/time/zone.h"
#include "tests/ledger/scoped_zone.h"

namespace lumbrel {
namespace {

using namespace testing;

std::string generalText(const instant& t) {
    return formatRfc3339Seconds(toLocal(t));
}

// The seconds at which the local offset changes in [from, to), found hour by hour and then to the
// second.
std::vector<std::int64_t> offsetChanges(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> changes;
    for (std::int64_t hour = from; hour < to; hour += 3600) {
        if (localOffsetAt(hour) == localOffsetAt(hour + 3600)) {
            continue;
        }
        std::int64_t low = hour;  // same offset as the hour's start
        std::int64_t high = hour + 3600;
        while (high - low > 1) {
            const std::int64_t middle = low + (high - low) / 2;
            (localOffsetAt(middle) == localOffsetAt(hour) ? low : high) = middle;
        }
        changes.push_back(high);
    }
    return changes;
}

// One formatter through the whole sequence, as one export uses it: every text must equal the
// general formatter's, whatever was formatted before it.
void expectSameTexts(const std::vector<instant>& sequence, const std::string& where) {
    localSecondsText texts;
    int mismatches = 0;
    for (const instant& t : sequence) {
        std::string text;
        texts.append(text, t);
        if (text != generalText(t) && ++mismatches <= 5) {
            ADD_FAILURE() << where << ": unix " << t.unixSeconds << " gave " << text << ", expected "
                          << generalText(t);
        }
    }
}

// Instants as an export meets them: mostly short steps forward, now and then a step back (a clock
// change reorders spans) or a jump to another day or year; each second around every change of
// offset in the years walked, in order and backwards.
std::vector<instant> walkThrough(std::int64_t from, std::int64_t to, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<instant> sequence;
    std::int64_t at = from;
    while (at < to) {
        const auto nanos = static_cast<std::int32_t>(random() % 1'000'000'000);
        sequence.push_back(instant::utc(at, nanos));
        switch (random() % 20) {
        case 0:
            at -= static_cast<std::int64_t>(random() % 7200);
            break;
        case 1:
            at += static_cast<std::int64_t>(random() % (40 * 86400));
            break;
        default:
            at += static_cast<std::int64_t>(random() % 1800);
        }
    }
    for (const std::int64_t change : offsetChanges(from, to)) {
        for (std::int64_t s = change - 90; s < change + 90; ++s) {
            sequence.push_back(instant::utc(s));
        }
        for (std::int64_t s = change + 3700; s > change - 3700; s -= 61) {
            sequence.push_back(instant::utc(s));
        }
    }
    return sequence;
}

constexpr std::int64_t year2020 = 1'577'836'800;
constexpr std::int64_t year2027 = 1'798'761'600;

TEST(LocalSecondsText, MatchesTheGeneralFormatterInTheMachinesZone) {
    expectSameTexts(walkThrough(year2020, year2027, 1), "local zone");
}

TEST(LocalSecondsText, MatchesTheGeneralFormatterInZonesWithChanges) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    struct zoneCase {
        const char* zone;
        std::int64_t from;
        std::int64_t to;
    };
    const zoneCase cases[] = {
        {berlin, year2020, year2027},
        {newYork, year2020, year2027},
        {"Australia/Lord_Howe", year2020, year2027},  // half-hour daylight-saving change
        {"America/St_Johns", year2020, year2027},     // -03:30 with daylight-saving time
        {"Pacific/Chatham", year2020, year2027},      // +12:45 and +13:45
        {"Asia/Kolkata", year2020, year2027},         // +05:30, no changes
        {"Europe/Dublin", year2020, year2027},        // its winter time is the zone's exception
        {"Europe/Amsterdam", -2'208'988'800, -1'000'000'000},  // local mean time, offsets with seconds
        {"Pacific/Apia", 1'293'840'000 - 86400 * 10, 1'293'840'000 + 86400 * 400},  // skipped a whole day
        {"UTC", zeroInstantUnixSeconds, zeroInstantUnixSeconds + 86400 * 800},  // year 1
    };
    std::uint64_t seed = 2;
    for (const zoneCase& c : cases) {
        scopedZone zone(c.zone);
        expectSameTexts(walkThrough(c.from, c.to, seed++), c.zone);
    }
}

TEST(LocalSecondsText, TheZeroInstantAndFarYearsMatch) {
    const std::vector<instant> sequence = {instant::zero(), instant::utc(253'402'300'799),  // 9999-12-31T23:59:59Z
                                           instant::utc(253'402'300'800), instant::utc(-1), instant::utc(0),
                                           instant::zero()};
    expectSameTexts(sequence, "far instants");
}

}  // namespace
}  // namespace lumbrel
