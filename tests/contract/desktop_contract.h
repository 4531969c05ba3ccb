#pragma once
// What the fake desktop and the real one must both answer: a table of call sequences through the
// seam with the answers and state Win32 gives, written once (desktop_contract.cpp) and run
// against each desktop, so that the fake cannot drift from Win32. Each test executable that runs
// the table defines `makeDesktopUnderTest` and instantiates `desktopContract` with the cases.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/desktop.h"

namespace lumbrel::testing {

class desktopUnderTest {
public:
    virtual ~desktopUnderTest() = default;
    virtual desktop& os() = 0;
    // Wine, whose desktop is laxer than Windows in places the cases name.
    virtual bool isWine() const = 0;
    // SetFocus: the seam only reads the focus, the user or Windows moves it.
    virtual void setFocus(windowHandle window) = 0;
    // LockSetForegroundWindow of the process in front: while locked, no window is brought forward.
    virtual void lockForeground(bool locked) = 0;
    // Waits until getMessage has a message to hand out; false when none comes within seconds.
    virtual bool awaitMessage() = 0;
};

std::unique_ptr<desktopUnderTest> makeDesktopUnderTest();

class contractScene;

struct contractCase {
    const char* name;
    // Why Wine cannot show what Windows documents for this case; null when Wine can.
    const char* windowsOnly;
    void (*run)(contractScene&);
};

const std::vector<contractCase>& desktopContractCases();
void PrintTo(const contractCase& c, std::ostream* out);
std::string contractCaseName(const ::testing::TestParamInfo<contractCase>& info);

class desktopContract : public ::testing::TestWithParam<contractCase> {};

}  // namespace lumbrel::testing
