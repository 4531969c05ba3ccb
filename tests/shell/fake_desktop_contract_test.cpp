// The desktop contract against the fake desktop.

#include "shell/win32_values.h"
#include "tests/contract/desktop_contract.h"
#include "tests/shell/fake_desktop.h"

namespace lumbrel::testing {
namespace {

// Runs the shared desktop contract cases against a fakeDesktop: os() lends out the member itself,
// and the setters write to that same object, so a case sees the focus or lock it set through the
// reference.
class fakeUnderTest final : public desktopUnderTest {
public:
    fakeUnderTest() {
        desk.dialogMessages = {win::wmKeyDown, win::wmSysChar};
        desk.timersTick = true;
    }
    desktop& os() override { return desk; }
    bool isWine() const override { return false; }
    void setFocus(windowHandle window) override { desk.focused = window; }
    void lockForeground(bool locked) override { desk.foregroundLocked = locked; }
    bool awaitMessage() override { return desk.messageWaiting(); }

private:
    fakeDesktop desk;
};

}  // namespace

// Outside the unnamed namespace, so it has external linkage; each call builds a new fake, so no
// state carries over.
std::unique_ptr<desktopUnderTest> makeDesktopUnderTest() {
    return std::make_unique<fakeUnderTest>();
}

INSTANTIATE_TEST_SUITE_P(fakeDesktop, desktopContract, ::testing::ValuesIn(desktopContractCases()),
                         contractCaseName);

}  // namespace lumbrel::testing
