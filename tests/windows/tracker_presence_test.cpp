// Whether a tracker works on a history, told by its single-instance mutex, with real mutexes: the
// history named as the tracker names it, in other letter case, and relative to the working folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ledger/history/tracker_presence.h"
#include "ledger/text/unicode.h"

namespace lumbrel {
namespace {

std::wstring wideOf(const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string workingFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return utf16ToUtf8(std::u16string(folder, folder + length));
}

TEST(TrackerPresence, TheTrackersMutexMarksItsHistoryWhicheverWayItIsSpelled) {
    const std::string folder = workingFolder();
    const std::string history = folder + (folder.ends_with('\\') ? "" : "\\") + "Zeit f\u00fcr \u00c4rger.json";
    EXPECT_FALSE(trackerRunsOn(history));

    HANDLE mutex = CreateMutexW(nullptr, FALSE, wideOf(mutexName(history)).c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(trackerRunsOn(history));
    EXPECT_TRUE(trackerRunsOn(toLowerSimple(history)));
    EXPECT_TRUE(trackerRunsOn("Zeit f\u00fcr \u00c4rger.json"));
    EXPECT_TRUE(trackerRunsOn(".\\Zeit f\u00fcr \u00c4rger.json"));
    EXPECT_FALSE(trackerRunsOn(folder + "\\another.json"));
    CloseHandle(mutex);

    EXPECT_FALSE(trackerRunsOn(history));
}

}  // namespace
}  // namespace lumbrel
