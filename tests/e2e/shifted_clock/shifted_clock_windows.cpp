#include "tests/e2e/shifted_clock/shifted_clock_windows.h"

#include <chrono>
#include <string>

#include "tests/e2e/shifted_clock/clock_shift_name.h"

namespace lumbrel::e2e {

shiftedClock::shiftedClock() {
    std::wstring name(256, L'\0');
    const DWORD length = GetEnvironmentVariableW(clockShiftVariable, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) {
        return;
    }
    name.resize(length);
    mapping_ = kernelHandle(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (mapping_) {
        view_ = owned<const void*, releasedBy<&UnmapViewOfFile>>(
            MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, sizeof(std::int64_t)));
    }
}

instant shiftedClock::now() {
    const instant machine = machine_.now();
    if (!view_) {
        return machine;
    }
    // An aligned 64-bit read is whole on x64: the test's write is seen before or after, never half.
    const std::int64_t seconds = *static_cast<const volatile std::int64_t*>(view_.get());
    return machine + std::chrono::seconds(seconds);
}

}  // namespace lumbrel::e2e
