#pragma once
// Every handle the driver opens has one owner. Moving hands it on; copying is impossible, so
// nothing is released twice.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace lumbrel::e2e {

template <class Handle, auto release>
struct releaser {
    void operator()(Handle h) const noexcept { release(h); }
};

template <class Handle, auto release>
using owned = std::unique_ptr<std::remove_pointer_t<Handle>, releaser<Handle, release>>;

using ownedHandle = owned<HANDLE, &CloseHandle>;
using ownedBitmap = owned<HBITMAP, &DeleteObject>;
using ownedMemoryDC = owned<HDC, &DeleteDC>;

inline void releaseScreenDC(HDC dc) noexcept { ReleaseDC(nullptr, dc); }
using ownedScreenDC = owned<HDC, &releaseScreenDC>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not as a null handle.
inline ownedHandle ownFile(HANDLE h) noexcept {
    return ownedHandle{h == INVALID_HANDLE_VALUE ? nullptr : h};
}

}  // namespace lumbrel::e2e
