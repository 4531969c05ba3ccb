// The desktop contract against the real desktop.

#include <windows.h>

#include "shell/win32/platform_windows.h"
#include "tests/contract/desktop_contract.h"

namespace lumbrel::testing {
namespace {

// Pairs the real desktop with the levers the shared cases need around it, which go straight to
// Win32 instead of through os().
class win32UnderTest final : public desktopUnderTest {
public:
    desktop& os() override { return os_; }

    bool isWine() const override {
        // Wine's ntdll exports this function and Windows' own does not. The module is loaded in
        // every process, so its handle needs no LoadLibrary.
        return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    }

    void setFocus(windowHandle window) override { SetFocus(reinterpret_cast<HWND>(window.word())); }

    void lockForeground(bool locked) override { LockSetForegroundWindow(locked ? LSFW_LOCK : LSFW_UNLOCK); }

    bool awaitMessage() override {
        constexpr DWORD patience = 5000;  // milliseconds; a timer of 10 ms ticks long before
        // MWMO_INPUTAVAILABLE also counts input an earlier peek saw but left queued; without it
        // the wait could sleep through that. The message stays queued.
        return MsgWaitForMultipleObjectsEx(0, nullptr, patience, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT;
    }

private:
    win32Desktop os_;
};

}  // namespace

std::unique_ptr<desktopUnderTest> makeDesktopUnderTest() {
    return std::make_unique<win32UnderTest>();
}

INSTANTIATE_TEST_SUITE_P(win32Desktop, desktopContract, ::testing::ValuesIn(desktopContractCases()),
                         contractCaseName);

}  // namespace lumbrel::testing
