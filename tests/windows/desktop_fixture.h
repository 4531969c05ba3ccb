#pragma once
// A real desktop with a registered class and one top-level window of it, for the tests that need
// windows. Without a display Wine cannot create windows; those tests then skip.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform_windows.h"
#include "shell/message_handler.h"


namespace lumbrel::testing {

struct seenMessage {
    handle window = 0;
    std::uint32_t message = 0;
    wparam w = 0;
    lparam l = 0;
};

// Notes every message; answers through `reply` when it is set, else with the default handling.
class recorder final : public messageHandler {
public:
    explicit recorder(desktop& os) : os_(os) {}

    lresult windowProc(handle window, std::uint32_t message, wparam w, lparam l) override {
        seen.push_back({window, message, w, l});
        if (reply) {
            if (auto answer = reply(message)) {
                return *answer;
            }
        }
        return os_.defWindowProc(window, message, w, l);
    }

    bool saw(handle window, std::uint32_t message) const {
        for (const auto& m : seen) {
            if (m.window == window && m.message == message) {
                return true;
            }
        }
        return false;
    }

    std::vector<seenMessage> seen;
    std::function<std::optional<lresult>(std::uint32_t message)> reply;

private:
    desktop& os_;
};

class realDesktop : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A top-level window of the test class with the given style and outer size.
    handle topLevel(std::uint32_t style, int width, int height, std::uint32_t exStyle = 0);
    handle child(const std::u16string& className, const std::u16string& text, std::uint32_t style, int id);
    // Dispatches what is queued until `message` for `window` has been handled.
    void pumpUntil(handle window, std::uint32_t message);

    win32Desktop os;
    recorder handler{os};
    std::u16string className;
    handle main = 0;

private:
    std::vector<handle> windows_;
};

}  // namespace lumbrel::testing
