/*
 * Draws one day as an SVG picture with time running left to right and one row per lane in use.
 * Spans are sorted into lanes by label, empty lanes are closed up, and the picture is then written
 * back to front: lane backgrounds and names, hour marks, spans. Horizontal positions come from the
 * real time elapsed since the day's start, and only the printed labels use local time, which is
 * how days of unusual length stay true to scale.
 */
#include "ledger/report_page/html_timeline.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "ledger/report_page/html_text.h"
#include "ledger/periods.h"

namespace lumbrel {

namespace {

constexpr double labelWidth = 160;
constexpr double axisHeight = 18;
constexpr double laneHeight = 18;
constexpr double laneGap = 5;
constexpr double rightMargin = 6;
constexpr std::size_t laneLabelLimit = 22;  // code points; the full name is in the tooltip
// A span of a few seconds would be thinner than a pixel and vanish from the picture.
constexpr double thinnestSpan = 1;

// Fixes coordinates at two decimals, a hundredth of a pixel, which keeps the markup short.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Measures elapsed time with fractions, not the difference between clock readings: 90 minutes give
// 1.5 even across a clock change.
double hoursBetween(const instant& from, const instant& to) {
    return std::chrono::duration<double, std::ratio<3600>>(to - from).count();
}

// Marks at every real hour from the day's start, labelled with the local hour: a spring day
// skips one label, an autumn day repeats one.
void appendHourMarks(std::string& svg, const instant& start, const instant& end, double height) {
    // The end is excluded, so a 24-hour day gets 24 marks, the first at its start and none on the
    // right edge.
    for (instant mark = start; mark < end; mark = mark + std::chrono::hours(1)) {
        const std::string x = number(labelWidth + hoursBetween(start, mark) * timelinePixelsPerHour);
        char hour[8];
        std::snprintf(hour, sizeof hour, "%02" PRId64, civilOf(toLocal(mark)).hour);
        svg += "<line class=\"tick\" x1=\"" + x + "\" y1=\"" + number(axisHeight - 4) + "\" x2=\"" + x +
               "\" y2=\"" + number(height) + "\"/>";
        svg += "<text class=\"hour\" x=\"" + x + "\" y=\"11\">" + hour + "</text>";
    }
}

void appendSpan(std::string& svg, const entry& e, const clippedSpan& clipped, const instant& dayStart, double y) {
    // A span from 09:00 to 10:30 on a normal day starts at 160 + 9 * 32 = 448 and is 48 wide. One
    // minute would be about 0.53 wide and is widened to 1, so neighbouring short spans may overlap
    // slightly.
    const double x = labelWidth + hoursBetween(dayStart, clipped.start) * timelinePixelsPerHour;
    const double width = std::max(thinnestSpan, hoursBetween(clipped.start, clipped.end) * timelinePixelsPerHour);
    std::string tip = std::string(kindText(e.Kind)) + " " + clockTime(toLocal(clipped.start)) + "\xE2\x80\x93" +
                      clockTime(toLocal(clipped.end)) + " (" + elapsed(clipped.length()) + ")";
    // Without an application the tooltip ends after the length, with no dangling separator. The
    // finished tip is escaped as a whole below, because App is text from the history.
    if (!e.App.empty()) {
        tip += " \xC2\xB7 " + e.App;
    }
    svg += std::string("<rect class=\"span ") + kindClass(e.Kind) + "\" x=\"" + number(x) + "\" y=\"" + number(y) +
           "\" width=\"" + number(width) + "\" height=\"" + number(laneHeight) + "\"><title>" + htmlText(tip) +
           "</title></rect>";
}

}  // namespace

const char* kindClass(spanKind k) {
    if (k == kind::active) return "k-active";
    if (k == kind::idle) return "k-idle";
    if (k == kind::away) return "k-away";
    if (k == kind::paused) return "k-paused";
    return "k-other";
}

// Converts nothing itself, so callers pass the result of toLocal to get local time.
std::string clockTime(const instant& t) {
    const civil c = civilOf(t);
    char text[16];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, c.hour, c.minute);
    return text;
}

// Clips the spans to the day and passes them to the overload below, so both ways in draw the same
// picture.
std::string dayTimelineSvg(const spanView& spans, const instant& start, const instant& end,
                           const std::vector<std::string>& laneOrder) {
    std::vector<daySpan> daySpans;
    forEachSpanIn(spans, {start, end}, [&](const entry& e, const clippedSpan& clipped) {
        daySpans.push_back({e, clipped});
    });
    return dayTimelineSvg(daySpans, start, end, laneOrder);
}

std::string dayTimelineSvg(const std::vector<daySpan>& daySpans, const instant& start, const instant& end,
                           const std::vector<std::string>& laneOrder) {
    // Each span goes to its lane by one look-up: a day's cost is its spans plus its lanes.
    std::unordered_map<std::string_view, std::size_t> laneOf;
    for (std::size_t i = 0; i < laneOrder.size(); ++i) {
        // The keys are views into laneOrder, which outlives the map. If a name came twice, emplace
        // would keep its first position.
        laneOf.emplace(laneOrder[i], i);
    }
    std::vector<std::vector<const daySpan*>> byLane(laneOrder.size());
    for (const daySpan& d : daySpans) {
        // A span whose label is not in laneOrder is left out of the picture. The pointers kept
        // here stay valid because daySpans does not change during the call.
        if (const auto lane = laneOf.find(label(d.span)); lane != laneOf.end()) {
            byLane[lane->second].push_back(&d);
        }
    }
    // Holds positions in laneOrder, not names. If only lanes 0 and 3 have spans, they are drawn as
    // rows 0 and 1.
    std::vector<std::size_t> lanes;
    for (std::size_t i = 0; i < laneOrder.size(); ++i) {
        if (!byLane[i].empty()) {
            lanes.push_back(i);
        }
    }
    if (lanes.empty()) {
        return {};
    }
    const double hours = hoursBetween(start, end);
    const double dayWidth = hours * timelinePixelsPerHour;
    const double width = labelWidth + dayWidth + rightMargin;
    // Three lanes give 18 + 3 * 23 = 87; the gap is counted after the last lane too.
    const double height = axisHeight + static_cast<double>(lanes.size()) * (laneHeight + laneGap);

    std::string svg = "<svg class=\"timeline\" width=\"" + number(width) + "\" height=\"" + number(height) +
                      "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\" data-hours=\"" +
                      number(hours) + "\" role=\"img\">";
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const double y = axisHeight + static_cast<double>(i) * (laneHeight + laneGap);
        const std::string& name = laneOrder[lanes[i]];
        svg += "<rect class=\"lane\" x=\"" + number(labelWidth) + "\" y=\"" + number(y) + "\" width=\"" +
               number(dayWidth) + "\" height=\"" + number(laneHeight) + "\"/>";
        svg += "<text class=\"lane-name\" x=\"0\" y=\"" + number(y + laneHeight - 5) + "\"><title>" +
               htmlText(name) + "</title>" + htmlText(shortened(name, laneLabelLimit)) + "</text>";
    }
    // SVG paints later elements over earlier ones, so the marks must follow the lane backgrounds
    // and precede the spans.
    appendHourMarks(svg, start, end, height);
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const double y = axisHeight + static_cast<double>(i) * (laneHeight + laneGap);
        for (const daySpan* d : byLane[lanes[i]]) {
            appendSpan(svg, d->span, d->clipped, start, y);
        }
    }
    return svg + "</svg>";
}

}  // namespace lumbrel
