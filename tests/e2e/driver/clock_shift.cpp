/*
 * Publishes a clock shift, in seconds, through a named shared mapping whose name travels in an
 * environment variable.
 */
#include "tests/e2e/driver/clock_shift.h"

#include <atomic>

#include "tests/e2e/shifted_clock/clock_shift_name.h"

namespace lumbrel::e2e {

namespace {

std::atomic<int> made{0};

}  // namespace

// The process id and a counter keep the names of several shifts apart.
clockShift::clockShift()
    : name_(L"Local\\LumbrelClockShift-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made)) {
    mapping_ = ownedHandle(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64), name_.c_str()));
    if (mapping_) {
        // A new mapping is all zeros: no shift.
        view_ = owned<void*, releasedBy<&UnmapViewOfFile>>(
            MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG64)));
    }
}

environmentVariable clockShift::variable() const {
    return {clockShiftVariable, name_};
}

void clockShift::advance(std::chrono::seconds by) {
    shift_ += by;
    if (view_) {
        // Stores the running total, so two steps of 60 leave 120, in one atomic write that no
        // reader sees half done.
        InterlockedExchange64(static_cast<volatile LONG64*>(view_.get()), static_cast<LONG64>(shift_.count()));
    }
}

}  // namespace lumbrel::e2e
