#pragma once
// The choices of the main window's report area, each named once with the control that offers it:
// the view buttons (id, label, view) in the order they stand, and the period list's rows in order.

#include <array>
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

}  // namespace lumbrel
