#pragma once
// Runs part of a test in a named time zone (POSIX: the TZ variable), restoring UTC afterwards.

#include <cstdlib>
#include <ctime>

namespace lumbrel::testing {

class scopedZone {
public:
    explicit scopedZone(const char* name) { use(name); }
    ~scopedZone() { use("UTC"); }
    scopedZone(const scopedZone&) = delete;
    scopedZone& operator=(const scopedZone&) = delete;

private:
    static void use(const char* name) {
#ifdef _WIN32
        _putenv_s("TZ", name);
        _tzset();
#else
        ::setenv("TZ", name, 1);
        ::tzset();
#endif
    }
};

}  // namespace lumbrel::testing
