#include <gtest/gtest.h>

#include <set>

#include "shell/report_choice.h"

namespace lumbrel {
namespace {

// A view button and the command next to it differ by one in their ids; only the table says which
// ids are views.
TEST(ReportChoices, OnlyTheViewButtonsChooseAView) {
    const struct {
        int id;
        std::optional<reportView> view;
    } cases[] = {
        {ids::tasksView, reportView::tasks},
        {ids::hoursView, reportView::hours},
        {ids::appUsageView, reportView::appUsage},
        {ids::activityView, reportView::activity},
        {ids::stop, std::nullopt},
        {ids::startTask, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewOfButton(c.id), c.view) << "id " << c.id;
    }
    std::set<reportView> views;
    for (const viewButton& button : viewButtons) {
        views.insert(button.view);
    }
    EXPECT_EQ(views.size(), viewButtons.size()) << "each button shows a view of its own";
}

}  // namespace
}  // namespace lumbrel
