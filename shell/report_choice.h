#pragma once
// The choices of the main window's report area, each named once with the control that offers it:
// the view buttons (id, label, view) in the order they stand, and the period list's rows in order.
// The task list is a view of the window alone; the reports' views, labels and bodies are the core's.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ledger/periods.h"
#include "ledger/reports.h"
#include "shell/ids.h"

namespace lumbrel {

// What the main window shows: its task list, or a report.
using shownView = std::optional<reportView>;
inline constexpr shownView taskList = std::nullopt;

// The button of a report view. A view added to the reports fails to build here until it has one.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr int viewButtonId(reportView view) {
    switch (view) {
    case reportView::hours:
        return ids::hoursView;
    case reportView::appUsage:
        return ids::appUsageView;
    case reportView::activity:
        return ids::activityView;
    }
    return 0;
}
#pragma GCC diagnostic pop

struct viewButton {
    int id;
    std::string_view label;
    shownView view;
};

// The view buttons in the order they stand: the task list's, then one for each report view.
inline const std::array<viewButton, 1 + reportViews.size()> viewButtons = [] {
    std::array<viewButton, 1 + reportViews.size()> buttons{{{ids::tasksView, "Tasks", taskList}}};
    for (std::size_t i = 0; i < reportViews.size(); ++i) {
        buttons[i + 1] = viewButton{viewButtonId(reportViews[i]), entryOf(reportViews[i]).label, reportViews[i]};
    }
    return buttons;
}();

// The view button with this id; null for any other control.
inline const viewButton* viewButtonOf(int id) {
    for (const viewButton& button : viewButtons) {
        if (button.id == id) {
            return &button;
        }
    }
    return nullptr;
}

struct periodRow {
    std::string_view label;
    period kind;
};

inline constexpr std::array<periodRow, 3> periodRows{{
    {"Day", period::day},
    {"Week", period::week},
    {"Month", period::month},
}};

// What the main window shows: the view, and for the reports their period and how far back it
// lies. One value, changed only by the commands that choose it.
struct reportChoice {
    shownView view = taskList;
    period periodKind = period::day;
    std::int64_t offset = 0;  // 0 is the current period, -1 the one before; never positive

    // A new period kind starts at its current period.
    void pickPeriod(period kind) {
        periodKind = kind;
        offset = 0;
    }
    // Next leads only back towards the current period; false when already there.
    bool next() {
        if (offset >= 0) {
            return false;
        }
        ++offset;
        return true;
    }
    bool operator==(const reportChoice&) const = default;
};

}  // namespace lumbrel
