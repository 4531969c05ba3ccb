// The main window's controls and the edges they keep.

#include "shell/main_layout.h"

#include <algorithm>
#include <cstdint>

#include "shell/ids.h"

namespace lumbrel {

namespace {

using enum anchor;

// The task list and the report box take every extra pixel; the rows above them stay at the top,
// the task editing row, the maker button and the footer stay at the bottom. Across, a control
// keeps to the edge it is nearer to, except the view buttons, which stay together at the left
// as one row.
constexpr unitBox boxes[] = {
    {ids::title, 20, 16, 460, 29, keepStart, keepStart},
    {ids::status, 22, 54, 640, 24, keepStart, keepStart},
    {ids::startGeneral, 20, 84, 126, 32, keepStart, keepStart},
    {ids::pause, 154, 84, 88, 32, keepStart, keepStart},
    {ids::stop, 250, 84, 80, 32, keepStart, keepStart},
    // In the gap between the session buttons and Collapse.
    {ids::correct, 338, 84, 121, 32, keepStart, keepStart},
    {ids::collapse, 467, 84, 95, 32, keepEnd, keepStart},
    {ids::quit, 570, 84, 98, 32, keepEnd, keepStart},
    {ids::tasksView, 20, 132, 116, 31, keepStart, keepStart},
    {ids::hoursView, 144, 132, 116, 31, keepStart, keepStart},
    {ids::appUsageView, 268, 132, 116, 31, keepStart, keepStart},
    {ids::activityView, 392, 132, 116, 31, keepStart, keepStart},
    {ids::taskList, 20, 174, 648, 214, grow, grow},
    {ids::taskName, 20, 397, 246, 30, keepStart, keepEnd},
    {ids::weekly, 275, 397, 75, 30, keepStart, keepEnd},
    {ids::addTask, 356, 397, 88, 30, keepEnd, keepEnd},
    {ids::deleteTask, 450, 397, 89, 30, keepEnd, keepEnd},
    {ids::startTask, 545, 397, 123, 30, keepEnd, keepEnd},
    {ids::periodList, 20, 174, 115, 140, keepStart, keepStart},
    {ids::previous, 143, 174, 82, 28, keepStart, keepStart},
    {ids::next, 232, 174, 63, 28, keepStart, keepStart},
    {ids::refresh, 302, 174, 80, 28, keepStart, keepStart},
    // In the gap between Refresh and Export CSV, nearer to Export CSV.
    {ids::openPage, 424, 174, 118, 28, keepEnd, keepStart},
    {ids::exportCsv, 550, 174, 118, 28, keepEnd, keepStart},
    {ids::reportText, 20, 211, 648, 216, grow, grow},
    {ids::makerPage, 20, 438, 229, 31, keepStart, keepEnd},
    // Its text is left-aligned: it stays beside the maker button and takes the extra width.
    {ids::footer, 260, 443, 408, 25, grow, keepEnd},
};

// Where a control starts and how long it is along one dimension, given the pixels beyond the
// start-up size.
std::pair<int, int> follow(anchor a, int start, int length, int extra) {
    switch (a) {
    case keepStart:
        return {start, length};
    case keepEnd:
        return {start + extra, length};
    case grow:
        return {start, length + extra};
    }
    return {start, length};
}

}  // namespace

std::span<const unitBox> mainBoxes() {
    return boxes;
}

const unitBox& mainBox(int id) {
    const auto found = std::find_if(std::begin(boxes), std::end(boxes), [id](const unitBox& b) { return b.id == id; });
    return *found;
}

int scaled(int units, int dpi) {
    return static_cast<int>((static_cast<std::int64_t>(units) * dpi + 48) / 96);
}

std::vector<placement> mainLayout(int clientWidth, int clientHeight, int dpi) {
    const int extraWidth = std::max(0, clientWidth - scaled(startWidth, dpi));
    const int extraHeight = std::max(0, clientHeight - scaled(startHeight, dpi));
    std::vector<placement> placed;
    placed.reserve(std::size(boxes));
    for (const unitBox& b : boxes) {
        const auto [x, width] = follow(b.horizontal, scaled(b.x, dpi), scaled(b.width, dpi), extraWidth);
        const auto [y, height] = follow(b.vertical, scaled(b.y, dpi), scaled(b.height, dpi), extraHeight);
        placed.push_back({b.id, rect{x, y, x + width, y + height}});
    }
    return placed;
}

}  // namespace lumbrel
