#pragma once
// The one owner of a handle the program holds (file, process, mutex, library, menu, window
// resource): released once, on every way out of the scope that holds it. Move-only, since a copy
// would release the handle twice. `Release` is the function object that gives the handle back;
// it may carry state, such as the desktop that made the handle.

#include <type_traits>
#include <utility>

namespace lumbrel {

template <class Handle, class Release>
class owned {
public:
    owned() = default;
    explicit owned(Handle h, Release release = Release{}) : h_(h), release_(std::move(release)) {}
    ~owned() { (void)reset(); }

    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
    owned(owned&& other) noexcept : h_(std::exchange(other.h_, Handle{})), release_(std::move(other.release_)) {}
    owned& operator=(owned&& other) noexcept {
        if (this != &other) {
            (void)reset();
            h_ = std::exchange(other.h_, Handle{});
            release_ = std::move(other.release_);
        }
        return *this;
    }

    Handle get() const { return h_; }
    // Gives the handle up without releasing it, for an owner that takes over its release (a
    // window class takes its background brush).
    [[nodiscard]] Handle handOver() { return std::exchange(h_, Handle{}); }
    explicit operator bool() const { return h_ != Handle{}; }

    // Releases the handle now. What the release function answered (a function that answers
    // nothing counts as success); true when there was nothing to release.
    [[nodiscard]] bool reset() {
        if (h_ == Handle{}) {
            return true;
        }
        const Handle h = std::exchange(h_, Handle{});
        if constexpr (std::is_void_v<std::invoke_result_t<Release&, Handle>>) {
            release_(h);
            return true;
        } else {
            return static_cast<bool>(release_(h));
        }
    }

private:
    Handle h_{};
    [[no_unique_address]] Release release_{};
};

// Release through a plain function of the API, such as CloseHandle or DeleteObject.
template <auto function>
struct releasedBy {
    template <class Handle>
    auto operator()(Handle h) const {
        return function(h);
    }
};

}  // namespace lumbrel
