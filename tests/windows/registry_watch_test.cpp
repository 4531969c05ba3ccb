// The registry watch that lets the tracker follow the machine's zone without reading it at every
// event: silent while nothing is written, a write told once, the watch renewed after each, and a
// key it cannot watch answered as "changed" so the caller reads every time.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ledger/base/registry_watch_windows.h"
#include "ledger/time/zone_rules_windows.h"

namespace lumbrel {
namespace {

// A key of its own under the user's hive, removed with everything in it afterwards.
class scratchKey {
public:
    scratchKey() : path_(L"Software\\LumbrelTests\\watch-" + std::to_wstring(GetCurrentProcessId())) {
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    ~scratchKey() {
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }
    const wchar_t* path() const { return path_.c_str(); }
    void write(DWORD value) {
        ASSERT_EQ(RegSetValueExW(key_, L"Bias", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

// The notice comes from another process (the registry's server), so it may take a moment; a
// write that is never told fails here after five seconds.
bool toldWithin(registryWatch& watch) {
    for (int i = 0; i < 500; ++i) {
        if (watch.changed()) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

TEST(registryWatch, tellsEachWriteOnceAndIsSilentBetween) {
    scratchKey key;
    registryWatch watch(HKEY_CURRENT_USER, key.path());
    EXPECT_FALSE(watch.changed()) << "nothing was written yet";

    key.write(60);
    EXPECT_TRUE(toldWithin(watch));
    EXPECT_FALSE(watch.changed()) << "one write is told once";

    key.write(-60);  // the watch was renewed: the next write is told too
    EXPECT_TRUE(toldWithin(watch));
    EXPECT_FALSE(watch.changed());
}

TEST(registryWatch, aKeyThatCannotBeWatchedAlwaysCountsAsChanged) {
    registryWatch watch(HKEY_CURRENT_USER, L"Software\\LumbrelTests\\no such key");
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed());
}

// The zone's own key is there to be watched: were it not, the tracker would read the zone at every
// event again.
TEST(registryWatch, theMachinesZoneSettingsCanBeWatched) {
    registryWatch watch(HKEY_LOCAL_MACHINE, zoneSettingsKey);
    EXPECT_FALSE(watch.changed());
}

}  // namespace
}  // namespace lumbrel
