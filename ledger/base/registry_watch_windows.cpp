#include "ledger/base/registry_watch_windows.h"

namespace lumbrel {

namespace {

// Windows 8 and later: the notice outlives the thread that asked for it. Without it, the end of
// that thread would end the watch (and set the event once).
constexpr DWORD notifyThreadAgnostic = 0x10000000L;

}  // namespace

registryWatch::registryWatch(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) {
        return;
    }
    key_ = owned<HKEY, releasedBy<&RegCloseKey>>(key);
    written_ = kernelHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    armed_ = arm();
}

bool registryWatch::arm() {
    if (!key_ || !written_) {
        return false;
    }
    constexpr DWORD filter = REG_NOTIFY_CHANGE_LAST_SET;
    LONG answer = RegNotifyChangeKeyValue(key_.get(), FALSE, filter | notifyThreadAgnostic, written_.get(), TRUE);
    if (answer == ERROR_INVALID_PARAMETER) {
        answer = RegNotifyChangeKeyValue(key_.get(), FALSE, filter, written_.get(), TRUE);
    }
    return answer == ERROR_SUCCESS;
}

bool registryWatch::changed() {
    if (!armed_) {
        armed_ = arm();
        return true;
    }
    if (WaitForSingleObject(written_.get(), 0) != WAIT_OBJECT_0) {
        return false;
    }
    armed_ = arm();
    return true;
}

}  // namespace lumbrel
