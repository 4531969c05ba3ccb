// The machine's zone changes while the tracker runs (a laptop that travels, "Set time zone
// automatically"): the next event counts in the new zone, without a restart.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ledger/scoped_zone.h"
#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

// The machine's clock as the tracker gets it: the test's moment in the machine's zone.
class localClock final : public clockSource {
public:
    instant current = timeline::at("09:00:00");
    instant now() override { return toLocal(current); }
    void set(std::string_view clock) { current = timeline::at(clock); }
};

// Windows changes its zone without a word to running programs; here TZ changes and nothing reads
// it again until the tracker does.
void machineMovesTo([[maybe_unused]] const char* zone) {
#ifndef _WIN32
    ::setenv("TZ", zone, 1);
#endif
}

TEST(zoneChange, theNextEventCountsInTheNewZone) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    const scopedZone berlin(testing::berlin);
    fakeDesktop os;
    localClock clock;
    testFiles files;
    tracker w{os, clock, files};
    buildWindow(w, os, true);
    const auto at = [&](const char* time, std::uint32_t message, wparam id = 1) {
        clock.set(time);
        w.windowProc(w.windows().hwnd(), message, id, 0);
    };
    const auto status = [&] { return os.textOf(os.control(ids::status)); };

    // UTC        22:59:00        23:00             23:01:00        23:01:01
    // Berlin     23:59 Mar 4     00:00 Mar 5       00:01:00
    // New York   17:59 Mar 4                                       18:01:01 Mar 4
    // session    [Active -------------------------------------------------)
    at("22:59:00", wmCommand, ids::startGeneral);
    for (int s = 1; s <= 120; ++s) {
        clock.current = timeline::at("22:59:00") + std::chrono::seconds(s);
        w.windowProc(w.windows().hwnd(), wmTimer, 1, 0);
    }
    EXPECT_NE(status().find("Worked today  00:01:00"), std::string::npos) << "since midnight in Berlin: " << status();

    machineMovesTo(testing::newYork);
    at("23:01:01", wmTimer);
    EXPECT_NE(status().find("Worked today  00:02:01"), std::string::npos) << "the whole session is today in New York: "
                                                                         << status();
    at("23:01:01", wmCommand, ids::stop);
    const std::string saved = files.read(historyFile);
    EXPECT_NE(saved.find("\"Start\":\"2025-03-04T23:59:00+01:00\""), std::string::npos) << "kept as recorded: " << saved;
    EXPECT_NE(saved.find("\"End\":\"2025-03-04T18:01:01-05:00\""), std::string::npos) << "written in the new zone: " << saved;
}

}  // namespace
}  // namespace lumbrel::testing
