#pragma once
// The choices of the main window's report area, each named once with the control that offers it:
// the view buttons (id, label, view) in the order they stand, and the period list's rows in order.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ledger/periods.h"
#include "ledger/reports.h"
#include "shell/ids.h"

namespace lumbrel {

struct viewButton {
    int id;
    std::string_view label;
    reportView view;
};

inline constexpr std::array<viewButton, 4> viewButtons{{
    {ids::tasksView, "Tasks", reportView::tasks},
    {ids::hoursView, "Hours", reportView::hours},
    {ids::appUsageView, "App Usage", reportView::appUsage},
    {ids::activityView, "Activity", reportView::activity},
}};

// The view of the button with this id; none for any other control.
constexpr std::optional<reportView> viewOfButton(int id) {
    for (const viewButton& button : viewButtons) {
        if (button.id == id) {
            return button.view;
        }
    }
    return std::nullopt;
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
    reportView view = reportView::tasks;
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
