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
        bool isView;
        shownView view;
    } cases[] = {
        {ids::tasksView, true, taskList},
        {ids::hoursView, true, reportView::hours},
        {ids::appUsageView, true, reportView::appUsage},
        {ids::activityView, true, reportView::activity},
        {ids::stop, false, {}},
        {ids::startTask, false, {}},
        {0, false, {}},
    };
    for (const auto& c : cases) {
        const viewButton* button = viewButtonOf(c.id);
        ASSERT_EQ(button != nullptr, c.isView) << "id " << c.id;
        if (button != nullptr) {
            EXPECT_EQ(button->view, c.view) << "id " << c.id;
        }
    }
    std::set<shownView> views;
    for (const viewButton& button : viewButtons) {
        views.insert(button.view);
    }
    EXPECT_EQ(views.size(), viewButtons.size()) << "each button shows a view of its own";
}

// Every report view has a button, labelled as the reports name it, in the order of the views.
TEST(ReportChoices, EveryReportViewHasItsButton) {
    ASSERT_EQ(viewButtons.size(), 1 + reportViews.size());
    EXPECT_EQ(viewButtons[0].label, "Tasks");
    for (std::size_t i = 0; i < reportViews.size(); ++i) {
        EXPECT_EQ(viewButtons[i + 1].view, reportViews[i]);
        EXPECT_EQ(viewButtons[i + 1].label, entryOf(reportViews[i]).label);
    }
    EXPECT_EQ(viewButtons[1].label, "Hours");
    EXPECT_EQ(viewButtons[2].label, "App Usage");
    EXPECT_EQ(viewButtons[3].label, "Activity");
}

}  // namespace
}  // namespace lumbrel
