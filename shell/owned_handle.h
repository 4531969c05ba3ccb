#pragma once
// A desktop handle with one owner, released through the seam when the owner goes away. Move-only:
// a copy would release the handle twice.

#include <utility>

#include "shell/desktop.h"

namespace lumbrel {

class ownedHandle {
public:
    using releaser = void (desktop::*)(handle);

    ownedHandle(desktop& os, handle h, releaser release) : os_(&os), h_(h), release_(release) {}
    ownedHandle(ownedHandle&& other) noexcept
        : os_(other.os_), h_(std::exchange(other.h_, 0)), release_(other.release_) {}
    ownedHandle& operator=(ownedHandle&&) = delete;
    ownedHandle(const ownedHandle&) = delete;
    ownedHandle& operator=(const ownedHandle&) = delete;
    ~ownedHandle() {
        if (h_ != 0) {
            (os_->*release_)(h_);
        }
    }

    handle get() const { return h_; }

private:
    desktop* os_;
    handle h_;
    releaser release_;
};

}  // namespace lumbrel
