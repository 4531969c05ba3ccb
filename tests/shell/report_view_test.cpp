/*
 * Sets what the window's report should show, by a direct choice or by button presses, then reads
 * the report control's text back and compares it line by line. One test chooses period and view
 * and renders by hand; the other lets clock ticks pass and expects new text after a refresh and
 * not before. Both split the text with the same helper, which leaves a lone line feed inside its
 * line where a check can find it.
 */
#include <gtest/gtest.h>

#include "tests/shell/shell_fixture.h"

namespace lumbrel::testing {
namespace {

using std::chrono::seconds;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
        out.push_back(text.substr(from, end - from));
    }
    // The rest is added even when empty: "a\r\n" gives "a" and "", so a line end after the last
    // line shows as an empty last element.
    out.push_back(text.substr(from));
    return out;
}

// Hides the enum of the same name in the enclosing namespace, so the tests write
// lumbrel::reportView for the enum.
class reportView : public shellTest {
protected:
    void SetUp() override { setUpWindow(); }
    std::vector<std::string> report() const { return lines(shown(ids::reportText)); }
};

TEST_F(reportView, showsTheChosenPeriodAndViewWithWindowsLineEnds) {
    const struct {
        const char* label;
        lumbrel::reportView view;
        period kind;
        // Periods counted from the current one: week 0 is Mar 3 to Mar 9, week -1 is Feb 24 to Mar
        // 2, across a month's end.
        std::int64_t offset;
        std::string dates;
        std::string bodyTitle;
    } cases[] = {
        {"today's hours", lumbrel::reportView::hours, period::day, 0, "Mar 4, 2025 \u2013 Mar 4, 2025", "Active time by day"},
        {"this week's applications", lumbrel::reportView::appUsage, period::week, 0, "Mar 3, 2025 \u2013 Mar 9, 2025", "Foreground application time"},
        {"last week's activity", lumbrel::reportView::activity, period::week, -1, "Feb 24, 2025 \u2013 Mar 2, 2025", "Latest activity in this period"},
        {"this month's hours", lumbrel::reportView::hours, period::month, 0, "Mar 1, 2025 \u2013 Mar 31, 2025", "Active time by day"},
        {"last month's applications", lumbrel::reportView::appUsage, period::month, -1, "Feb 1, 2025 \u2013 Feb 28, 2025", "Foreground application time"},
    };
    for (const auto& c : cases) {
        partAccess::choose(w, reportChoice{c.view, c.kind, c.offset});
        w.renderReport(clock.now());
        const std::vector<std::string> shownLines = report();
        ASSERT_GE(shownLines.size(), 4u) << c.label;
        EXPECT_EQ(shownLines[0], c.dates) << c.label;
        EXPECT_EQ(shownLines[1], "ACTIVE  00:00:00       IDLE  00:00:00") << c.label;
        EXPECT_EQ(shownLines[2], "") << c.label;
        EXPECT_EQ(shownLines[3], c.bodyTitle) << c.label;
        EXPECT_NE(shownLines.back(), "") << c.label << ": no line end after the last line";
        for (const std::string& line : shownLines) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << c.label << ": every line ends with CR LF";
        }
        // The current period is the latest one on offer, so Next works from an earlier period
        // alone.
        EXPECT_EQ(enabled(ids::next), c.offset < 0) << c.label;
    }
}

TEST_F(reportView, isASnapshotUntilRefreshed) {
    click(ids::hoursView);
    click(ids::startGeneral);
    for (int i = 0; i < 3; ++i) {
        tickAfter(seconds(1));
    }
    EXPECT_EQ(report().at(1), "ACTIVE  00:00:00       IDLE  00:00:00") << "ticks leave the report alone";
    click(ids::refresh);
    EXPECT_EQ(report().at(1), "ACTIVE  00:00:03       IDLE  00:00:00");
    // Drops the calls of the first refresh, which did change the text.
    os.log.clear();
    click(ids::refresh);
    for (const std::string& call : os.calls("setWindowText")) {
        EXPECT_FALSE(call.starts_with("setWindowText #6")) << "an unchanged report keeps its scroll position";
    }
}

}  // namespace
}  // namespace lumbrel::testing
