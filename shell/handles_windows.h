#pragma once
// Owners of Win32 handles: each closes its handle once, on every way out of the scope that holds
// it. Move-only, so no copy can close a handle a second time.

#include <windows.h>

#include <utility>

namespace lumbrel {

template <class H, auto Release>
class owned {
public:
    owned() = default;
    explicit owned(H h) : h_(h) {}
    ~owned() { reset(); }

    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
    owned(owned&& other) noexcept : h_(std::exchange(other.h_, H{})) {}
    owned& operator=(owned&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, H{});
        }
        return *this;
    }

    H get() const { return h_; }
    explicit operator bool() const { return h_ != H{}; }
    void reset() {
        if (h_ != H{}) {
            Release(h_);
            h_ = H{};
        }
    }

private:
    H h_{};
};

// A kernel object that is absent as NULL (OpenProcess, CreateMutexW); not for file handles,
// which are absent as INVALID_HANDLE_VALUE.
using kernelHandle = owned<HANDLE, CloseHandle>;
using libraryHandle = owned<HMODULE, FreeLibrary>;
using menuHandle = owned<HMENU, DestroyMenu>;

}  // namespace lumbrel
