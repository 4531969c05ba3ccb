// The windows moved to a monitor of another scale: laid out at its DPI, as they are made there,
// with pictures to look at.

#include <gtest/gtest.h>

#include "shell/ids.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/tracker.h"
#include "tests/e2e/window_dpi.h"

namespace lumbrel::e2e {
namespace {

constexpr COLORREF background = RGB(29, 16, 23);
constexpr DWORD mainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

TEST(DpiChange, BothWindowsAreLaidOutAtTheNewScale) {
    tracker app(L"dpi-change");
    ASSERT_TRUE(app.start());
    const int from = static_cast<int>(GetDpiForSystem());
    const int to = from == 144 ? 96 : 144;

    RECT before{};
    GetWindowRect(app.main(), &before);
    RECT outer{0, 0, scaledTo(690, to), scaledTo(478, to)};
    ASSERT_TRUE(AdjustWindowRectExForDpi(&outer, mainStyle, FALSE, 0, static_cast<UINT>(to)));
    const RECT mainSuggested{before.left, before.top, before.left + outer.right - outer.left,
                             before.top + outer.bottom - outer.top};
    ASSERT_TRUE(moveToDpi(app.running(), app.main(), to, mainSuggested));
    // Where the mini timer opens at that DPI, inside the screen.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const RECT miniSuggested{work.right - scaledTo(145, to), work.top + scaledTo(48, to), work.right - scaledTo(145, to) + scaledTo(126, to),
                             work.top + scaledTo(48, to) + scaledTo(176, to)};
    ASSERT_TRUE(moveToDpi(app.running(), app.mini(), to, miniSuggested));

    // At least the start-up client area at that DPI. Wine draws every frame at the system DPI,
    // so the window keeps a few pixels more than on Windows, where the frame is drawn at the new
    // DPI and the client area is exactly the start-up one.
    RECT r{};
    GetClientRect(app.main(), &r);
    EXPECT_GE(r.right, scaledTo(690, to));
    EXPECT_GE(r.bottom, scaledTo(478, to));
    GetWindowRect(app.mini(), &r);
    EXPECT_EQ(r.right - r.left, scaledTo(126, to));
    EXPECT_EQ(r.bottom - r.top, scaledTo(176, to));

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
        EXPECT_TRUE(placedAt(c.parent, c.id, to, c.x, c.y, c.width, c.height));
    }

    for (const auto& [window, name] : {std::pair{app.main(), L"main-tasks-after-dpi-change.bmp"},
                                       std::pair{app.mini(), L"mini-timer-after-dpi-change.bmp"}}) {
        const std::optional<image> picture = keepPicture(window, name);
        ASSERT_TRUE(picture);
        const size_t pixels = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height);
        EXPECT_GT(picture->count(background), pixels / 4) << "not painted in the background colour";
    }
}

TEST(DpiChange, TheCorrectWindowIsLaidOutAtTheNewScale) {
    tracker app(L"dpi-change-correct");
    ASSERT_TRUE(app.start());
    app.click(ids::correct);
    const HWND window = waitForTopLevel(app.running().id, windowClass, L"Correct your time");
    ASSERT_TRUE(window && waitForControl(window, ids::correctUndo));
    const int to = static_cast<int>(GetDpiForSystem()) == 144 ? 96 : 144;

    RECT before{};
    GetWindowRect(window, &before);
    RECT outer{0, 0, scaledTo(392, to), scaledTo(208, to)};
    ASSERT_TRUE(AdjustWindowRectExForDpi(&outer, WS_CAPTION | WS_SYSMENU, FALSE, 0, static_cast<UINT>(to)));
    const RECT suggested{before.left, before.top, before.left + outer.right - outer.left,
                         before.top + outer.bottom - outer.top};
    ASSERT_TRUE(moveToDpi(app.running(), window, to, suggested));

    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, suggested.left);
    EXPECT_EQ(r.top, suggested.top);
    // At least the client area it is made with at that DPI (Wine draws the frame at the system DPI).
    GetClientRect(window, &r);
    EXPECT_GE(r.right, scaledTo(392, to));
    EXPECT_GE(r.bottom, scaledTo(208, to));
    EXPECT_TRUE(placedAt(window, ids::correctFrom, to, 104, 14, 168, 28));
    EXPECT_TRUE(placedAt(window, ids::correctSummary, to, 16, 122, 360, 38));
    EXPECT_TRUE(placedAt(window, ids::correctApply, to, 208, 166, 80, 30));
    EXPECT_TRUE(placedAt(window, ids::correctUndo, to, 16, 166, 144, 30));

    keepPicture(window, L"correct-window-after-dpi-change.bmp");
}

}  // namespace
}  // namespace lumbrel::e2e
