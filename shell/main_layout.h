#pragma once
// Where the main window's controls go for a client area of a given size at a given DPI. One
// function of (client size, DPI) places them at creation, after a resize and after a DPI change,
// so the three can never disagree.

#include <span>
#include <vector>

#include "shell/desktop.h"

namespace lumbrel {

// How a control follows one dimension of the client area beyond its start-up size: it keeps its
// distance from the start edge (left or top), from the end edge (right or bottom), or from both,
// and so grows.
enum class anchor { keepStart, keepEnd, grow };

// A control's box in 96-DPI units at the start-up client size, and how it follows each dimension.
struct unitBox {
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    anchor horizontal = anchor::keepStart;
    anchor vertical = anchor::keepStart;
};

struct placement {
    int id = 0;
    rect box;  // pixels, in the main window's client coordinates
};

// The client area the main window opens with, in 96-DPI units. Smaller than this it is not made:
// the controls would overlap.
inline constexpr int startWidth = 690;
inline constexpr int startHeight = 478;

// Every main-window control's box, in creation order.
std::span<const unitBox> mainBoxes();
// The box of the control `id`; every id in `mainBoxes` has one.
const unitBox& mainBox(int id);
// 96-DPI units at `dpi`, rounded to the nearest pixel.
int scaled(int units, int dpi);
// Each control's box in pixels for a client area of `clientWidth` by `clientHeight` pixels at
// `dpi`. At the start-up size every box is its units scaled; a larger area moves the controls
// that keep the end edge and grows those that grow; a smaller one is taken as the start-up size.
std::vector<placement> mainLayout(int clientWidth, int clientHeight, int dpi);

}  // namespace lumbrel
