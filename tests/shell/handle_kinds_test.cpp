// Each kind of desktop handle is a type of its own: these checks fail to build when one kind can
// reach a call, an owner or a field meant for another.

#include <type_traits>

#include "shell/desktop.h"
#include "shell/owned_handle.h"

namespace lumbrel::testing {
namespace {

template <class Handle>
concept destroyedAsWindow = requires(desktop& os, Handle h) { os.destroyWindow(h); };
template <class Handle>
concept deletedAsGdiObject = requires(desktop& os, Handle h) { os.deleteObject(h); };
template <class Handle>
concept closedAsKernelObject = requires(desktop& os, Handle h) { os.closeHandle(h); };
template <class Handle>
concept destroyedAsMenu = requires(desktop& os, Handle h) { os.destroyMenu(h); };
// An owner of `Handle` given back through `release`.
template <class Handle, class Release>
concept ownedThrough = requires(desktop& os, Handle h, Release release) { ownedHandle<Handle>(h, {&os, release}); };

static_assert(destroyedAsWindow<windowHandle>);
static_assert(!destroyedAsWindow<fontHandle>, "a font is no window");
static_assert(!destroyedAsWindow<menuHandle>);
static_assert(!destroyedAsWindow<std::uintptr_t>, "a bare word is no handle");

static_assert(deletedAsGdiObject<fontHandle> && deletedAsGdiObject<brushHandle>);
static_assert(!deletedAsGdiObject<windowHandle>);
static_assert(!deletedAsGdiObject<iconHandle>, "a loaded icon is not deleted");

static_assert(closedAsKernelObject<kernelObjectHandle>);
static_assert(!closedAsKernelObject<windowHandle> && !closedAsKernelObject<instanceHandle>);
static_assert(destroyedAsMenu<menuHandle> && !destroyedAsMenu<windowHandle>);

static_assert(ownedThrough<menuHandle, bool (desktop::*)(menuHandle)>);
static_assert(!ownedThrough<fontHandle, decltype(&desktop::destroyWindow)>, "a font is not owned as a window");
static_assert(!ownedThrough<kernelObjectHandle, decltype(&desktop::destroyWindow)>);

static_assert(!std::is_convertible_v<fontHandle, windowHandle>);
static_assert(!std::is_convertible_v<std::uintptr_t, windowHandle>, "0 is written windowHandle{}");
static_assert(!std::is_convertible_v<windowHandle, std::uintptr_t>, "a message carries the word by word()");
static_assert(!std::is_assignable_v<windowSpec&, int> && !std::is_assignable_v<windowHandle&, iconHandle>);

}  // namespace
}  // namespace lumbrel::testing
