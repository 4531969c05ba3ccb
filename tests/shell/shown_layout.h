#pragma once
// What a user sees of the tracker's windows on the fake desktop, to compare a tracker whose
// windows reached a DPI in some way with one started at that DPI.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {

// Each window's outer size, and each control's place and font, by id.
struct shownLayout {
    extent main;
    extent mini;
    struct shownControl {
        std::int32_t x, y, width, height;
        std::int32_t fontHeight, fontWeight;
        std::u16string face;
        friend bool operator==(const shownControl&, const shownControl&) = default;
    };
    std::map<int, shownControl> controls;
};

shownLayout layoutOf(fakeDesktop& os, const tracker& t);
// Leaves the controls that lie in one of `tops`.
void keepControlsOf(shownLayout& layout, const tracker& t, const std::vector<windowHandle>& tops);
void expectSameLayout(const shownLayout& changed, const shownLayout& started, const std::string& label);

// A tracker started with both windows made, on a desktop whose system DPI is `dpi` and whose
// monitors are `screens` (none: one at the system DPI), where CW_USEDEFAULT places a window at
// `startedFrom`.
struct startedAt {
    explicit startedAt(std::uint32_t dpi, std::vector<fakeMonitor> screens = {}, point startedFrom = {26, 26});
    fakeDesktop os;
    fakeClock clock;
    testFiles files;
    tracker t{os, clock, files};

    // The Correct window opened, and the prompt after ten minutes locked during a session.
    void openCorrectionAndPrompt();
};

}  // namespace lumbrel::testing
