#pragma once
// Every wait in the end-to-end tests is a poll with a deadline: the program under Wine answers
// in milliseconds on a quiet machine and in seconds on a busy one, and a fixed sleep is wrong
// for both.

#include <windows.h>

#include <chrono>

namespace lumbrel::e2e {

using namespace std::chrono_literals;
using milliseconds = std::chrono::milliseconds;

inline constexpr milliseconds defaultTimeout = 10s;
inline constexpr milliseconds pollInterval = 20ms;

// Calls `probe` until its answer converts to true or the deadline passes, and gives the last
// answer (false-like when the deadline passed).
template <class Probe>
auto pollUntil(Probe probe, milliseconds timeout = defaultTimeout) -> decltype(probe()) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto answer = probe();
        if (answer || std::chrono::steady_clock::now() >= deadline) {
            return answer;
        }
        Sleep(static_cast<DWORD>(pollInterval.count()));
    }
}

}  // namespace lumbrel::e2e
