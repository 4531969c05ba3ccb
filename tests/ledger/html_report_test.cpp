// The report page: names from the history can never become markup, days are drawn at their real
// length, and the figures are the same sums as the text reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "ledger/report_page/html_calendar.h"
#include "ledger/report_page/html_days.h"
#include "ledger/report_page/html_report.h"
#include "ledger/report_page/html_text.h"
#include "ledger/report_page/html_timeline.h"
#include "ledger/reports.h"
#include "ledger/time/date_text.h"
#include "ledger/text/unicode.h"
#include "tests/ledger/labelled_cases.h"
#include "tests/ledger/scoped_zone.h"
#include "tests/ledger/test_spans.h"

namespace lumbrel {
namespace {

using testing::parsed;
using testing::scopedZone;

// Returns the text of capture group 1 for each match, in page order. A pattern without a group
// gives one empty string per match, which is enough for a caller that only counts. The regex
// iterator points at the pattern instead of copying it, so the pattern must outlive the loop; a
// temporary in the caller's argument list does.
std::vector<std::string> allMatches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// Every byte sequence decodes to a code point that was really there: no invalid UTF-8.
bool isValidUtf8(std::string_view text) {
    // There is no increment here: nextCodePoint moves i past what it decoded, and the loop ends
    // once i reaches the end. Empty text counts as valid.
    for (std::size_t i = 0; i < text.size();) {
        // The start is kept because a result of 0xFFFD is ambiguous. It stands for bytes that do
        // not decode, but also for a real U+FFFD, whose three bytes EF BF BD then sit at this
        // offset. The page holds real ones, since htmlText writes them in place of bad bytes, and
        // those must not fail the check.
        const std::size_t at = i;
        if (nextCodePoint(text, i) == 0xFFFD && text.substr(at, 3) != "\xEF\xBF\xBD") {
            return false;
        }
    }
    return true;
}

// Takes the entries by value so they can be moved into History in the order given. Some tests
// below depend on that order being kept, because they list a span after later ones on purpose.
ledger ledgerOf(std::vector<entry> closed) {
    ledger l;
    for (entry& e : closed) {
        l.History.push_back(std::move(e));
    }
    return l;
}

TEST(HtmlText, EscapesMarkupQuotesControlsAndInvalidBytes) {
    // A control character that decodes is replaced once, however many bytes it has: C2 85 is
    // U+0085 and gives one U+FFFD. Bytes that do not decode are replaced one by one, so ED A0 80
    // gives three. Strings holding NUL need the explicit length, and the literals are split so
    // that a hex escape does not swallow a following letter such as b or c.
    const labelledCase<std::string, std::string> cases[] = {
        {"a script tag is text", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"quotes cannot end an attribute", "x\" onmouseover='y'", "x&quot; onmouseover=&#39;y&#39;"},
        {"an ampersand cannot start a reference", "R&D &amp;", "R&amp;D &amp;amp;"},
        {"letters of any script stay", "Übersetzung ✓ 日本", "Übersetzung ✓ 日本"},
        {"tab, line feed and carriage return stay", "a\tb\nc\r", "a\tb\nc\r"},
        {"C0 and C1 controls and DEL are replaced", std::string("a\x01" "b\x7f" "c\xC2\x85", 7),
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
        {"NUL is replaced", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
        {"each invalid byte is replaced", "\xFF\xFE<", "\xEF\xBF\xBD\xEF\xBF\xBD&lt;"},
        {"a cut-off sequence is replaced", "ok\xE2\x82", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an encoded surrogate is replaced", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    expectEach(cases, [](const std::string& text) { return htmlText(text); });
}

TEST(HtmlText, ShortensByCodePointsWithoutSplittingOne) {
    // The ellipsis (E2 80 A6) counts towards the limit: "Inboxes" at 6 becomes five letters plus
    // the ellipsis, and "ÄÖÜäöü" at 4 becomes three plus the ellipsis. Text exactly as long as the
    // limit is left alone, so "✓✓✓" at 3 keeps its nine bytes.
    const labelledCase<std::pair<std::string, std::size_t>, std::string> cases[] = {
        {"short text stays", {"Inbox", 5}, "Inbox"},
        {"one too long", {"Inboxes", 6}, "Inbox\xE2\x80\xA6"},
        {"multi-byte letters count once", {"ÄÖÜäöü", 4}, "ÄÖÜ\xE2\x80\xA6"},
        {"exactly the limit in multi-byte letters", {"✓✓✓", 3}, "✓✓✓"},
    };
    expectEach(cases, [](const auto& c) { return shortened(c.first, c.second); });
}

TEST(HtmlReport, NamesFromTheHistoryNeverBecomeMarkup) {
    scopedZone utc("UTC");
    // Hostile text sits in each field the page prints: the task name, the application name and the
    // Kind. The quote and bracket that open the first application name would close an attribute
    // and its tag if they were written raw. FF and C0 cannot occur in UTF-8, so they test the
    // replacement of bad bytes in a full page.
    const ledger l = ledgerOf(testing::spans({
        {"2025-03-05T09:00:00Z", "2025-03-05T10:00:00Z", "Active", 1, "<script>alert(1)</script>",
         "\"><img src=x onerror=alert(2)>"},
        {"2025-03-05T10:00:00Z", "2025-03-05T10:30:00Z", "Active", 2, "it's \"quoted\" & <b>bold</b>",
         "bad\xFF\xC0utf8"},
        {"2025-03-05T10:30:00Z", "2025-03-05T10:40:00Z", "<i>Odd</i>", 2, "it's \"quoted\" & <b>bold</b>", ""},
    }));
    const instant now = parsed("2025-03-05T12:00:00Z");
    const std::string page = htmlReport(l, bounds(period::day, now, 0), now);

    EXPECT_TRUE(isValidUtf8(page));
    // These strings must be absent from the whole page, so the page's own template cannot use <b>,
    // <i> or a script either. The last one ends in a raw bracket on purpose: the escaped name
    // still contains onerror=alert(2), but followed by &gt; instead.
    for (const char* markup : {"<script", "<img", "<b>", "<i>", "onerror=alert(2)>"}) {
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    }
    // Absence alone would also hold if the names were dropped, so this loop proves they are still
    // shown, in escaped form.
    for (const char* text : {"&lt;script&gt;alert(1)&lt;/script&gt;", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;",
                             "it&#39;s &quot;quoted&quot; &amp; &lt;b&gt;bold&lt;/b&gt;",
                             "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8", "&lt;i&gt;Odd&lt;/i&gt;"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
    // An unknown Kind still never reaches a class attribute as it was written.
    EXPECT_NE(page.find("class=\"dot k-other\""), std::string::npos);
}

TEST(HtmlReport, FetchesNothingAndRunsNothing) {
    scopedZone utc("UTC");
    // The application name is itself an address, which shows that text from the history is printed
    // as text and does not become a link or a source.
    const ledger l = ledgerOf(testing::spans({
        {"2025-03-05T09:00:00Z", "2025-03-05T10:00:00Z", "Active", 0, "", "https://example.com/x.js"},
    }));
    const instant now = parsed("2025-03-05T12:00:00Z");
    std::string page = htmlReport(l, bounds(period::day, now, 0), now);
    // The one address in this page is the history's own application name, shown as text.
    const std::string appCell = "<td class=\"name\">https://example.com/x.js</td>";
    // Must be an ASSERT: erase with npos as its position throws, which would hide the real reason
    // for the failure.
    ASSERT_NE(page.find(appCell), std::string::npos);
    page.erase(page.find(appCell), appCell.size());
    // The name may appear outside the table cell too. Its remaining copies, 24 characters each,
    // are removed so that "https:" in the search below can only come from the page itself.
    while (page.find("https://example.com/x.js") != std::string::npos) {
        page.erase(page.find("https://example.com/x.js"), 24);
    }
    // "http:" is searched for without regard to context, so even a namespace declaration on an
    // inline SVG element would fail here.
    for (const char* reference : {"<script", "src=", "href=", "url(", "@import", "http:", "https:", "<link",
                                  "<iframe", "<object"}) {
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    }
    // Looks for a name starting with "on" after white space and before an equals sign, inside a
    // tag that is still open. The same letters in visible text are not matched unless a raw "<"
    // comes before them.
    EXPECT_FALSE(std::regex_search(page, std::regex(R"re(<[^>]*\son[a-z]+=)re"))) << "no event handler attribute";
}

TEST(HtmlReport, TotalsDaysAndRankingsAreTheReportSums) {
    scopedZone utc("UTC");
    // Mon 03                 Tue 04                              Wed 05 (now 12:00)
    //           23:30 [Active A---)00:30  09:00 [Active B--)[Idle)[Away)[Paused)
    const ledger l = ledgerOf(testing::spans({
        {"2025-03-03T23:30:00Z", "2025-03-04T00:30:00Z", "Active", 1, "Inbox", "mail"},
        {"2025-03-04T09:00:00Z", "2025-03-04T10:30:00Z", "Active", 0, "", "Code"},
        {"2025-03-04T10:30:00Z", "2025-03-04T10:45:30.5Z", "Idle", 0, "", ""},
        {"2025-03-04T10:45:30.5Z", "2025-03-04T11:00:00Z", "Away", 0, "", ""},
        {"2025-03-04T11:00:00Z", "2025-03-04T11:05:00Z", "Paused", 0, "", ""},
        {"2025-03-02T20:00:00Z", "2025-03-03T00:00:00Z", "Active", 0, "", "before the week"},
    }));
    // Wednesday noon in the week that starts on Monday, March 3. The last span in the list ends
    // exactly at that Monday's midnight; because ends are exclusive it adds nothing to the totals,
    // the days or the application ranking.
    const instant now = parsed("2025-03-05T12:00:00Z");
    const std::string page = htmlReport(l, bounds(period::week, now, 0), now);

    // The raw strings use the delimiter "re" because the patterns contain a closing parenthesis
    // followed by a quote, which would end a plain raw string too early.
    EXPECT_EQ(allMatches(page, std::regex(R"re(id="total-(k-[a-z]+)")re")),
              (std::vector<std::string>{"k-active", "k-idle", "k-away", "k-paused"}));
    // Active is 1 h on Monday night plus 1 h 30 min of Code. Idle lasts 15 min 30.5 s and away 14
    // min 29.5 s; both lose their half second instead of being rounded, so the two figures shown
    // add up to 29:59 although the spans fill 30 minutes.
    EXPECT_EQ(allMatches(page, std::regex(R"re(id="total-k-[a-z]+">([0-9:]+)<)re")),
              (std::vector<std::string>{"02:30:00", "00:15:30", "00:14:29", "00:05:00"}));
    // The heading shows the last day inside the week, March 9, although the period ends at
    // midnight on March 10. It names the full week even though now is on Wednesday.
    EXPECT_NE(page.find("Mar 3, 2025 \xE2\x80\x93 Mar 9, 2025"), std::string::npos);
    // Days not begun by `now` are left out; the span across midnight counts half on each day.
    EXPECT_EQ(allMatches(page, std::regex(R"re(class="day-name">([^<]+)<)re")),
              (std::vector<std::string>{"Mon Mar 03", "Tue Mar 04", "Wed Mar 05"}));
    // Monday gets the 30 minutes before midnight. Tuesday gets the other 30 plus 1 h 30 min of
    // Code, which makes 02:00:00.
    EXPECT_EQ(allMatches(page, std::regex(R"re(day-active">([0-9:]+)<)re")),
              (std::vector<std::string>{"00:30:00", "02:00:00", "00:00:00"}));
    // Rankings run from longest to shortest. The span without a task comes first with 1 h 30 min,
    // ahead of Inbox with 1 h, although Inbox started earlier.
    EXPECT_EQ(allMatches(page, std::regex(R"re(<tr class="task"><td class="time">([^<]+)<)re")),
              (std::vector<std::string>{"01:30:00", "01:00:00"}));
    EXPECT_EQ(allMatches(page, std::regex(R"re(<tr class="app"><td class="time">[^<]+</td><td class="name">([^<]+)<)re")),
              (std::vector<std::string>{"Code", "mail"}));
    // Wednesday has no span: a row in the table, no card in the timeline.
    EXPECT_EQ(allMatches(page, std::regex(R"re(<section class="day"><h3><span>([^<]+)<)re")),
              (std::vector<std::string>{"Mon Mar 03", "Tue Mar 04"}));
}

TEST(HtmlReport, LatestSpansAreTheNewestFiftyOfThePeriod) {
    scopedZone utc("UTC");
    std::vector<entry> closed;
    // Sixty spans of 30 seconds, one per minute, exceed both the limit on latest spans and the one
    // on applications. Giving each its own application name keeps them from merging into one row.
    for (int minute = 0; minute < 60; ++minute) {
        char start[32];
        char end[32];
        std::snprintf(start, sizeof start, "2025-03-05T09:%02d:00Z", minute);
        std::snprintf(end, sizeof end, "2025-03-05T09:%02d:30Z", minute);
        closed.push_back(testing::span({start, end}));
        closed.back().App = "app" + std::to_string(minute);
    }
    const ledger l = ledgerOf(closed);
    const instant now = parsed("2025-03-05T12:00:00Z");
    const std::string page = htmlReport(l, bounds(period::day, now, 0), now);
    // Cuts off everything before the table, so rows with a time cell in earlier tables are not
    // counted. If the table is missing, find returns npos and substr throws, which fails the test.
    const std::string latest = page.substr(page.find("<table class=\"latest\">"));
    const auto starts = allMatches(latest, std::regex(R"re(<tr><td class="time">([^<]+)<)re"));
    // Checked with ASSERT because front and back below need a list that is not empty.
    ASSERT_EQ(starts.size(), htmlLatestSpans);
    // Newest first: with minutes 00 to 59 and fifty rows kept, the list runs from 09:59 down to
    // 09:10, and the ten oldest spans drop out.
    EXPECT_EQ(starts.front(), "Mar 05 09:59:00");
    EXPECT_EQ(starts.back(), "Mar 05 09:10:00");
    // Only the number of rows is checked, since all sixty applications have the same 30 seconds
    // and their order would rest on how ties are broken.
    EXPECT_EQ(allMatches(page, std::regex(R"re(<tr class="app">)re")).size(), htmlTopApplications);
}

TEST(HtmlReport, AnEmptyPeriodSaysSo) {
    scopedZone utc("UTC");
    // With no spans at all the page must still be complete: both messages appear and the totals
    // read zero instead of being left out.
    const ledger l;
    const instant now = parsed("2025-03-05T12:00:00Z");
    const std::string page = htmlReport(l, bounds(period::day, now, 0), now);
    EXPECT_NE(page.find("No activity in this period."), std::string::npos);
    EXPECT_NE(page.find("No tracked activity in this period."), std::string::npos);
    EXPECT_NE(page.find(">00:00:00<"), std::string::npos);
}

TEST(HtmlDays, EachDayHoldsTheHoursReportSumsWhateverTheSpanOrder) {
    scopedZone utc("UTC");
    // Mon 03         Tue 04         Wed 05         Thu 06 (now 12:00)   Fri 07
    //  [A 20:00-------------------------------02:00)
    //                 [Idle 09-10)   [A 08-09)              [A 10-11)
    // The spans are out of order, and one crosses two midnights.
    const std::vector<entry> closed = testing::spans({
        {"2025-03-05T08:00:00Z", "2025-03-05T09:00:00Z", "Active", 0, "", "Code"},
        {"2025-03-03T20:00:00Z", "2025-03-05T02:00:00Z", "Active", 1, "Long", "Code"},
        {"2025-03-04T09:00:00Z", "2025-03-04T10:00:00Z", "Idle", 0, "", ""},
        {"2025-03-07T10:00:00Z", "2025-03-07T11:00:00Z", "Active", 0, "", "Code"},
    });
    const spanView view(closed, std::nullopt);
    const instant now = parsed("2025-03-06T12:00:00Z");
    const periodBounds week = bounds(period::week, now, 0);
    const std::vector<pageDay> days = pageDays(view, week, now, true);
    // totalsByDay, which the text reports use, serves as the reference. The page builds its days
    // separately, so this comparison is what keeps the two in agreement.
    const std::vector<dayTotals> reference = totalsByDay(view, week, now);
    // The loop below indexes reference with positions from days, so unequal lengths have to stop
    // the test here.
    ASSERT_EQ(days.size(), reference.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(weekdayDate(days[i].start));
        EXPECT_EQ(days[i].start, reference[i].start);
        EXPECT_EQ(days[i].sums.active, reference[i].sums.active);
        EXPECT_EQ(days[i].sums.idle, reference[i].sums.idle);
    }
    // Monday to Thursday; Friday begins after now and gets no day. The long span counts on three
    // of them: alone on Monday, with the idle hour on Tuesday, and with the 08:00 span on
    // Wednesday. Thursday has none and is therefore not touched.
    const std::size_t spansPerDay[] = {1, 2, 2, 0};
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].spans.size(), spansPerDay[i]) << i;
        EXPECT_EQ(days[i].touched, spansPerDay[i] > 0) << i;
    }
    // The span itself lasts 30 hours, from Monday 20:00 to Wednesday 02:00. Clipped to Tuesday it
    // is 24 hours long, and it comes before the idle span because it already covers midnight.
    EXPECT_EQ(days[1].spans.front().clipped.length(), std::chrono::hours(24)) << "Tuesday lies inside the long span";
}

TEST(HtmlCalendar, LengthOfTheRangeChoosesDaysWeeksOrMonths) {
    scopedZone utc("UTC");
    // The end is exclusive, so July 1 to October 1 is 31 + 31 + 30 = 92 days.
    const auto rangeOf = [](const char* from, const char* to) {
        return periodBounds{toLocal(parsed(from)), toLocal(parsed(to))};
    };
    // Both limits are tested from each side: 31 days is the longest range drawn by day and 92 the
    // longest drawn by week, while 32 and 93 are the first on the next scale.
    const labelledCase<periodBounds, pageScale> cases[] = {
        {"a day", rangeOf("2025-03-05T00:00:00Z", "2025-03-06T00:00:00Z"), pageScale::days},
        {"a month of 31 days", rangeOf("2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z"), pageScale::days},
        {"32 days", rangeOf("2025-03-01T00:00:00Z", "2025-04-02T00:00:00Z"), pageScale::weeks},
        {"a quarter of 92 days", rangeOf("2025-07-01T00:00:00Z", "2025-10-01T00:00:00Z"), pageScale::weeks},
        {"93 days", rangeOf("2025-07-01T00:00:00Z", "2025-10-02T00:00:00Z"), pageScale::months},
        {"a hundred years", rangeOf("1990-01-01T00:00:00Z", "2090-01-01T00:00:00Z"), pageScale::months},
    };
    expectEach(cases, [](const periodBounds& range) { return scaleOf(range); });
}

struct longRange {
    const char* label;
    const char* from;
    const char* to;
    // names and active run in parallel, with one entry per group row that is shown. gaps lists the
    // lines for empty runs in page order, without saying between which rows they stand.
    std::vector<std::string> names;
    std::vector<std::string> active;
    std::vector<std::string> gaps;
    const char* total;
};

TEST(HtmlReport, LongRangesShowCompactRowsAndOneLineForARunWithoutActivity) {
    scopedZone utc("UTC");
    // Jan 06                          Mar 04                           May 05 (now: Jun 02)
    // [Active 09-11) [Idle 11-11:30)   [Away 10-11)                    [Active 09-10)
    const ledger l = ledgerOf(testing::spans({
        {"2025-01-06T09:00:00Z", "2025-01-06T11:00:00Z", "Active", 0, "", "Code"},
        {"2025-01-06T11:00:00Z", "2025-01-06T11:30:00Z", "Idle", 0, "", ""},
        {"2025-03-04T10:00:00Z", "2025-03-04T11:00:00Z", "Away", 0, "", ""},
        {"2025-05-05T09:00:00Z", "2025-05-05T10:00:00Z", "Active", 0, "", "Code"},
    }));
    const instant now = parsed("2025-06-02T12:00:00Z");
    // The scale follows from the length: January 1 to June 1 is 151 days and gives months, January
    // 6 to March 10 is 63 days and gives weeks. March has only an away span, so it keeps its row
    // with 00:00:00. In the last case the final gap stops at June 2, the day of now, and not at
    // the end of the range in 2099.
    const longRange cases[] = {
        {"months: an away span still counts as activity in its month", "2025-01-01T00:00:00Z",
         "2025-06-01T00:00:00Z", {"Jan 2025", "Mar 2025", "May 2025"}, {"02:00:00", "00:00:00", "01:00:00"},
         {"No activity Feb 1, 2025 \xE2\x80\x93 Feb 28, 2025", "No activity Apr 1, 2025 \xE2\x80\x93 Apr 30, 2025"},
         "03:00:00"},
        {"weeks: five empty weeks are one line", "2025-01-06T00:00:00Z", "2025-03-10T00:00:00Z",
         {"Week of Jan 6, 2025", "Week of Mar 3, 2025"}, {"02:00:00", "00:00:00"},
         {"No activity Jan 13, 2025 \xE2\x80\x93 Mar 2, 2025"}, "02:00:00"},
        {"a hundred years: the run after the last span is one line", "2000-01-01T00:00:00Z",
         "2099-12-01T00:00:00Z", {"Jan 2025", "Mar 2025", "May 2025"}, {"02:00:00", "00:00:00", "01:00:00"},
         {"No activity Jan 1, 2000 \xE2\x80\x93 Dec 31, 2024", "No activity Feb 1, 2025 \xE2\x80\x93 Feb 28, 2025",
          "No activity Apr 1, 2025 \xE2\x80\x93 Apr 30, 2025", "No activity Jun 1, 2025 \xE2\x80\x93 Jun 2, 2025"},
         "03:00:00"},
    };
    for (const longRange& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string page = htmlReport(l, {toLocal(parsed(c.from)), toLocal(parsed(c.to))}, now);
        EXPECT_EQ(allMatches(page, std::regex(R"re(class="group-name">([^<]+)<)re")), c.names);
        EXPECT_EQ(allMatches(page, std::regex(R"re(group-active">([0-9:]+)<)re")), c.active);
        EXPECT_EQ(allMatches(page, std::regex(R"re(<tr class="gap"><td colspan="4" class="muted">([^<]+)<)re")), c.gaps);
        EXPECT_EQ(page.find("<section class=\"day\""), std::string::npos) << "no card per day";
        EXPECT_EQ(page.find("class=\"day-name\""), std::string::npos) << "no row per day";
        EXPECT_EQ(allMatches(page, std::regex(R"re(id="total-k-active">([0-9:]+)<)re")),
                  std::vector<std::string>{c.total});
    }
}

struct dstDay {
    const char* label;
    const char* at;         // an instant of the day
    const char* spanStart;  // local 01:00
    const char* spanEnd;    // local 04:00
    const char* hours;      // data-hours of the day's picture
    std::vector<std::string> marks;
    const char* spanWidth;  // real hours between 01:00 and 04:00, 32 pixels each
};

// Both ends are included. Two-digit text matches the labels in the picture, and a range with from
// above to gives an empty list.
std::vector<std::string> hourRange(int from, int to) {
    std::vector<std::string> marks;
    for (int h = from; h <= to; ++h) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", h);
        marks.emplace_back(text);
    }
    return marks;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HtmlTimeline, DaysWithAClockChangeAreDrawnAtTheirRealLength) {
    LUMBREL_SKIP_UNLESS_ZONE_SETTABLE();
    scopedZone berlin(testing::berlin);
    // Widths follow elapsed time, not the clock. In spring, 01:00+01:00 to 04:00+02:00 is 00:00Z
    // to 02:00Z, 2 hours or 64 pixels. In autumn, 01:00+02:00 to 04:00+01:00 is 23:00Z to 03:00Z,
    // 4 hours or 128 pixels. The hour marks number 23 and 25 to match.
    const dstDay days[] = {
        {"an ordinary day", "2025-03-12T12:00:00+01:00", "2025-03-12T01:00:00+01:00", "2025-03-12T04:00:00+01:00",
         "24.00", hourRange(0, 23), "96.00"},
        {"spring forward: 02:00 does not exist", "2025-03-30T12:00:00+02:00", "2025-03-30T01:00:00+01:00",
         "2025-03-30T04:00:00+02:00", "23.00", joined(hourRange(0, 1), hourRange(3, 23)), "64.00"},
        {"fall back: 02:00 comes twice", "2025-10-26T12:00:00+01:00", "2025-10-26T01:00:00+02:00",
         "2025-10-26T04:00:00+01:00", "25.00", joined(hourRange(0, 2), hourRange(2, 23)), "128.00"},
    };
    for (const dstDay& day : days) {
        SCOPED_TRACE(day.label);
        // The bounds are two local midnights, so the distance between them is 23, 24 or 25 hours;
        // adding a fixed 24 hours to the start would miss the end on the changed days.
        const periodBounds period = bounds(period::day, toLocal(parsed(day.at)), 0);
        const std::vector<entry> closed = testing::spans({{day.spanStart, day.spanEnd, "Active", 0, "", "Code"}});
        const std::string svg = dayTimelineSvg(spanView(closed, std::nullopt), period.start, period.end,
                                               {"General tracking"});
        EXPECT_EQ(allMatches(svg, std::regex(R"re(data-hours="([0-9.]+)")re")), std::vector<std::string>{day.hours});
        EXPECT_EQ(allMatches(svg, std::regex(R"re(class="hour"[^>]*>([0-9]+)<)re")), day.marks);
        EXPECT_EQ(allMatches(svg, std::regex(R"re(class="span k-active" x="[0-9.]+" y="[0-9.]+" width="([0-9.]+)")re")),
                  std::vector<std::string>{day.spanWidth});
        // Hour 04:00 is drawn where the fourth real hour of the day ends, not at 4 x 32 pixels.
        const std::string x = allMatches(svg, std::regex(R"re(class="span k-active" x="([0-9.]+)")re")).at(0);
        // One hour of 32 pixels after midnight puts midnight itself at 160 on these pictures.
        EXPECT_EQ(x, "192.00") << "01:00 is one real hour after midnight on each of these days";
    }
}

TEST(HtmlTimeline, OneLanePerTaskWithASpanThatDay) {
    scopedZone utc("UTC");
    const std::vector<entry> closed = testing::spans({
        {"2025-03-05T09:00:00Z", "2025-03-05T10:00:00Z", "Active", 1, "Inbox", "mail"},
        {"2025-03-05T10:00:00Z", "2025-03-05T10:10:00Z", "Idle", 1, "Inbox", ""},
        {"2025-03-05T11:00:00Z", "2025-03-05T11:00:01Z", "Paused", 0, "", ""},
        {"2025-03-04T11:00:00Z", "2025-03-04T12:00:00Z", "Active", 2, "Yesterday", "Code"},
    });
    const periodBounds day = bounds(period::day, parsed("2025-03-05T12:00:00Z"), 0);
    const std::string svg = dayTimelineSvg(spanView(closed, std::nullopt), day.start, day.end,
                                           {"Yesterday", "General tracking", "Inbox"});
    // Lanes follow the order of the names passed in, not the time of their spans: Inbox starts
    // first that day but comes second. "Yesterday" is passed too, yet gets no lane because its
    // span lies outside the day.
    EXPECT_EQ(allMatches(svg, std::regex(R"re(class="lane-name"[^>]*><title>([^<]+)<)re")),
              (std::vector<std::string>{"General tracking", "Inbox"}));
    // Spans are written lane by lane, so the 11:00 pause comes before the two Inbox spans from
    // 09:00 and 10:00.
    EXPECT_EQ(allMatches(svg, std::regex(R"re(class="span (k-[a-z]+)")re")),
              (std::vector<std::string>{"k-paused", "k-active", "k-idle"}));
    // A one-second pause is still visible.
    EXPECT_EQ(allMatches(svg, std::regex(R"re(class="span k-paused" x="[0-9.]+" y="[0-9.]+" width="([0-9.]+)")re")),
              std::vector<std::string>{"1.00"});
    // A range whose start equals its end has nothing to draw and gives an empty string instead of
    // an empty picture.
    EXPECT_TRUE(dayTimelineSvg(spanView(closed, std::nullopt), day.start, day.start, {"Inbox"}).empty());
}

}  // namespace
}  // namespace lumbrel
