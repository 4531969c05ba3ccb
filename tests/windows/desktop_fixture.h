#pragma once
// A real desktop with a registered class and one top-level window of it, for the tests that need
// windows. Without a display Wine cannot create windows; those tests then skip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win32/platform_windows.h"
#include "shell/message_handler.h"
#include "tests/contract/recorder.h"


namespace lumbrel::testing {

// The API's handle behind a seam handle, and the seam handle of one the API gave.
template <class Native, class Kind>
Native nativeOf(handleOf<Kind> h) {
    return reinterpret_cast<Native>(h.word());
}
template <class Handle>
Handle seamOf(const void* p) {
    return Handle{reinterpret_cast<std::uintptr_t>(p)};
}

class realDesktop : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A top-level window of the test class with the given style and outer size.
    windowHandle topLevel(std::uint32_t style, int width, int height, std::uint32_t exStyle = 0);
    windowHandle child(const std::u16string& className, const std::u16string& text, std::uint32_t style, int id);
    // Dispatches what is queued until `message` for `window` has been handled.
    void pumpUntil(windowHandle window, std::uint32_t message);

    win32Desktop os;
    recorder handler{os};
    std::u16string className;
    windowHandle main;

private:
    std::vector<windowHandle> windows_;
};

}  // namespace lumbrel::testing
