#pragma once
// Where and how a control was created, as a row of a layout table.

#include <gtest/gtest.h>

#include <cstdint>

#include "ledger/text/unicode.h"
#include "shell/window_set.h"
#include "tests/shell/fake_desktop.h"

namespace lumbrel::testing {

struct placed {
    int id;
    const char16_t* className;
    const char16_t* text;
    int x, y, width, height;  // 96-DPI units, at 96 DPI
    std::uint32_t style;      // without WS_CHILD
};

// The control exists with exactly these creation arguments as a visible child of `parent`, in
// the regular font, and the window set remembers its initial text.
inline void expectPlaced(fakeDesktop& os, const windowSet& w, const placed& p, windowHandle parent) {
    constexpr std::uint32_t wsChild = 0x40000000;
    const windowHandle h = os.control(p.id);
    ASSERT_NE(h, windowHandle{}) << p.id;
    const windowSpec& shape = os.at(h).shape;
    EXPECT_EQ(shape.ClassName, p.className) << p.id;
    EXPECT_EQ(shape.Title, p.text) << p.id;
    EXPECT_EQ(shape.Style, p.style | wsChild) << p.id << ": a child, and not visible by its style";
    EXPECT_EQ(shape.ExStyle, 0u) << p.id;
    EXPECT_EQ(shape.X, p.x) << p.id;
    EXPECT_EQ(shape.Y, p.y) << p.id;
    EXPECT_EQ(shape.Width, p.width) << p.id;
    EXPECT_EQ(shape.Height, p.height) << p.id;
    EXPECT_EQ(shape.Parent, parent) << p.id;
    EXPECT_EQ(shape.Instance, w.instance()) << p.id;
    EXPECT_TRUE(os.at(h).visible) << p.id;
    EXPECT_EQ(w.controls().at(p.id).HWND, h) << p.id;
    EXPECT_EQ(w.controls().at(p.id).Last, utf16ToUtf8(p.text)) << p.id;
}

}  // namespace lumbrel::testing
