#pragma once
// Runs a piece of a test in a named time zone. On POSIX the zone is the TZ variable, set here
// and restored afterwards; on Windows the zone belongs to the system (the Windows zone tests set
// it through Wine), so tests that need a named zone skip there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lumbrel::testing {

#ifdef _WIN32
#define LUMBREL_SKIP_UNLESS_ZONE_SETTABLE() GTEST_SKIP() << "the local zone is the system's on Windows"
#else
#define LUMBREL_SKIP_UNLESS_ZONE_SETTABLE() static_cast<void>(0)
#endif

class scopedZone {
public:
    explicit scopedZone(const char* name) {
#ifndef _WIN32
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        ::setenv("TZ", name, 1);
        ::tzset();
#else
        static_cast<void>(name);
#endif
    }
    ~scopedZone() {
#ifndef _WIN32
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
#endif
    }
    scopedZone(const scopedZone&) = delete;
    scopedZone& operator=(const scopedZone&) = delete;

private:
    std::optional<std::string> previous_;
};

inline constexpr const char* berlin = "Europe/Berlin";
inline constexpr const char* newYork = "America/New_York";

}  // namespace lumbrel::testing
