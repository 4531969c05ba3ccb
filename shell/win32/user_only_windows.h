#pragma once
// Kernel objects that belong to the user who runs the tracker, and the check that one does.

#include <windows.h>

#include <memory>
#include <vector>

namespace lumbrel {

// A security descriptor whose owner is the current user and whose DACL grants that user alone
// every right. None (attributes() null) when the current user's SID cannot be read.
class userOnlySecurity {
public:
    userOnlySecurity();
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    struct localFree {
        void operator()(void* p) const { LocalFree(p); }
    };
    std::unique_ptr<void, localFree> descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

// Whether the owner of the kernel object `object` is the current user. False when either cannot
// be read.
bool ownedByCurrentUser(HANDLE object);

}  // namespace lumbrel
