// Both windows moved to a monitor of another scale: laid out at its DPI, as they are made there,
// with pictures to look at.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/capture.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

constexpr COLORREF background = RGB(29, 16, 23);
constexpr DWORD mainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

int scaled(int units, int dpi) {
    return (units * dpi + 48) / 96;
}

// Sends WM_DPICHANGED as Windows does when `window` reaches a monitor of `dpi`. lParam points at
// the suggested rectangle in the receiver's memory, so the rectangle is put there first.
::testing::AssertionResult moveToDpi(const process& owner, HWND window, int dpi, const RECT& suggested) {
    void* remote = VirtualAllocEx(owner.handle.get(), nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) {
        return ::testing::AssertionFailure() << "VirtualAllocEx failed: " << GetLastError();
    }
    SIZE_T written = 0;
    const bool put = WriteProcessMemory(owner.handle.get(), remote, &suggested, sizeof suggested, &written) != 0;
    DWORD_PTR answer = 0;
    const bool sent = put && SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                                 SMTO_NORMAL, 10'000, &answer) != 0;
    VirtualFreeEx(owner.handle.get(), remote, 0, MEM_RELEASE);
    if (!sent) {
        return ::testing::AssertionFailure() << "the tracker did not take WM_DPICHANGED";
    }
    return ::testing::AssertionSuccess();
}

RECT clientPlace(HWND parent, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(DpiChange, BothWindowsAreLaidOutAtTheNewScale) {
    tracker app(L"dpi-change");
    ASSERT_TRUE(app.start());
    const int from = static_cast<int>(GetDpiForSystem());
    const int to = from == 144 ? 96 : 144;

    RECT before{};
    GetWindowRect(app.main(), &before);
    RECT outer{0, 0, scaled(690, to), scaled(478, to)};
    ASSERT_TRUE(AdjustWindowRectExForDpi(&outer, mainStyle, FALSE, 0, static_cast<UINT>(to)));
    const RECT mainSuggested{before.left, before.top, before.left + outer.right - outer.left,
                             before.top + outer.bottom - outer.top};
    ASSERT_TRUE(moveToDpi(app.running(), app.main(), to, mainSuggested));
    // Where the mini timer opens at that DPI, inside the screen.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const RECT miniSuggested{work.right - scaled(145, to), work.top + scaled(48, to), work.right - scaled(145, to) + scaled(126, to),
                             work.top + scaled(48, to) + scaled(176, to)};
    ASSERT_TRUE(moveToDpi(app.running(), app.mini(), to, miniSuggested));

    // At least the start-up client area at that DPI. Wine draws every frame at the system DPI,
    // so the window keeps a few pixels more than on Windows, where the frame is drawn at the new
    // DPI and the client area is exactly the start-up one.
    RECT r{};
    GetClientRect(app.main(), &r);
    EXPECT_GE(r.right, scaled(690, to));
    EXPECT_GE(r.bottom, scaled(478, to));
    GetWindowRect(app.mini(), &r);
    EXPECT_EQ(r.right - r.left, scaled(126, to));
    EXPECT_EQ(r.bottom - r.top, scaled(176, to));

    const struct {
        int id;
        HWND parent;
        int x, y, width, height;  // 96-DPI units
    } controls[] = {
        // Controls that keep to the top left, whatever the client area.
        {ids::title, app.main(), 20, 16, 460, 29},          {ids::startGeneral, app.main(), 20, 84, 126, 32},
        {ids::activityView, app.main(), 392, 132, 116, 31}, {ids::previous, app.main(), 143, 174, 82, 28},
        {ids::miniSession, app.mini(), 7, 6, 103, 20},      {ids::miniOpen, app.mini(), 9, 101, 97, 23},
    };
    for (const auto& c : controls) {
        const RECT place = clientPlace(c.parent, app.control(c.id));
        EXPECT_EQ(place.left, scaled(c.x, to)) << c.id;
        EXPECT_EQ(place.top, scaled(c.y, to)) << c.id;
        EXPECT_EQ(place.right - place.left, scaled(c.width, to)) << c.id;
        EXPECT_EQ(place.bottom - place.top, scaled(c.height, to)) << c.id;
    }

    std::error_code ignored;
    std::filesystem::create_directories(artifactsFolder(), ignored);
    for (const auto& [window, name] : {std::pair{app.main(), L"main-tasks-after-dpi-change.bmp"},
                                       std::pair{app.mini(), L"mini-timer-after-dpi-change.bmp"}}) {
        lumbrel::result<image> picture = captureSettled(window);
        ASSERT_TRUE(picture) << picture.err().text;
        const size_t pixels = static_cast<size_t>(picture.value().width) * static_cast<size_t>(picture.value().height);
        EXPECT_GT(picture.value().count(background), pixels / 4) << "not painted in the background colour";
        EXPECT_TRUE(saveBitmap(picture.value(), artifactsFolder() / name).ok());
    }
}

}  // namespace
}  // namespace lumbrel::e2e
