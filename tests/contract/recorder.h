#pragma once
// A message handler that notes every message its windows get, for tests of a desktop.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shell/desktop.h"
#include "shell/message_handler.h"

namespace lumbrel::testing {

struct seenMessage {
    windowHandle window;
    std::uint32_t message = 0;
    wparam w = 0;
    lparam l = 0;
};

// Notes every message; answers through `reply` when it is set, else with the default handling.
class recorder final : public messageHandler {
public:
    explicit recorder(desktop& os) : os_(os) {}

    lresult windowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) override {
        seen.push_back({window, message, w, l});
        if (reply) {
            if (auto answer = reply(message)) {
                return *answer;
            }
        }
        return os_.defWindowProc(window, message, w, l);
    }

    bool saw(windowHandle window, std::uint32_t message) const {
        return count(window, message) > 0;
    }

    std::size_t count(windowHandle window, std::uint32_t message) const {
        std::size_t n = 0;
        for (const auto& m : seen) {
            n += m.window == window && m.message == message ? 1 : 0;
        }
        return n;
    }

    std::vector<seenMessage> seen;
    std::function<std::optional<lresult>(std::uint32_t message)> reply;

private:
    desktop& os_;
};

}  // namespace lumbrel::testing
