#pragma once
// What the main window shows: the view, and for the reports their period and how far back it
// lies. One value, changed only by the commands that choose it.

#include <cstdint>

#include "shell/ids.h"

namespace lumbrel {

struct reportChoice {
    int view = 0;              // 0 before any choice (counts as Tasks), else a view button id
    int periodKind = 0;        // the period list's row: day, week or month
    std::int64_t offset = 0;   // 0 is the current period, -1 the one before; never positive

    bool tasksShown() const { return view == 0 || view == ids::tasksView; }
    bool marks(int viewButton) const { return viewButton == view || (view == 0 && viewButton == ids::tasksView); }
    // A new period kind starts at its current period.
    void pickPeriod(int kind) {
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
