#pragma once
// Owner of one kernel handle (file, mutex, process). Move-only: a copy would close it twice.

#include <windows.h>

#include <utility>

namespace lumbrel {

class uniqueHandle {
public:
    uniqueHandle() = default;
    // CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with a null handle: both
    // are kept as "no handle".
    explicit uniqueHandle(HANDLE h) : handle_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~uniqueHandle() { close(); }

    uniqueHandle(uniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    uniqueHandle& operator=(uniqueHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    uniqueHandle(const uniqueHandle&) = delete;
    uniqueHandle& operator=(const uniqueHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // CloseHandle's answer; true when there was nothing to close.
    bool close() {
        return handle_ == nullptr || CloseHandle(std::exchange(handle_, nullptr)) != 0;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace lumbrel
