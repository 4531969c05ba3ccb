// The benchmarks run in UTC, as the tests do, whatever zone the machine is set to: the figures
// then depend neither on where the machine stands nor on how its C library finds the zone (with
// TZ unset, glibc looks at /etc/localtime's time stamps at every read of the zone, where the
// Windows program waits on the zone's registry watch).
#include <cstdlib>

namespace {

const bool inUtc = [] {
#ifdef _WIN32
    return _putenv_s("TZ", "UTC") == 0;
#else
    return ::setenv("TZ", "UTC", 1) == 0;
#endif
}();

}  // namespace
