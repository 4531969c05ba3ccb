#pragma once
// One day of the report page as an inline SVG picture: a lane per task (and one for general
// tracking), the spans coloured by their Kind, and hour marks in local time. The picture is as
// wide as the day is long, so a day with a daylight-saving change is drawn an hour shorter or
// longer than the others.

#include <string>
#include <vector>

#include "ledger/report_page/html_days.h"
#include "ledger/time/instant.h"
#include "ledger/ledger.h"

namespace lumbrel {

inline constexpr double timelinePixelsPerHour = 32;

// The day [start, end): lanes in the order of `laneOrder` (labels as `label` gives them), only
// those with a span in the day; an empty text when no span touches the day.
std::string dayTimelineSvg(const spanView& spans, const instant& start, const instant& end,
                           const std::vector<std::string>& laneOrder);
// The same from the day's own spans, already clipped to it.
std::string dayTimelineSvg(const std::vector<daySpan>& daySpans, const instant& start, const instant& end,
                           const std::vector<std::string>& laneOrder);

// The CSS class that colours a Kind: "k-active", "k-idle", "k-away", "k-paused", else "k-other".
const char* kindClass(spanKind k);

// "14:07" in the zone the instant carries.
std::string clockTime(const instant& t);

}  // namespace lumbrel
