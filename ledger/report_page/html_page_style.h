/*
 * Holds the page's whole style sheet as one compile-time string. The colours are custom properties
 * on :root, and the k- classes pick among them for totals, legend swatches, timeline spans and
 * dots, so a shade is changed in one place. HTML elements take the colour as a background or
 * border, SVG shapes as a fill, which is why each kind has several rules. The class names are a
 * contract with the code that writes the markup, such as strip, lane, gap and group-name in the
 * calendar rows: a name changed on one side only still compiles, and the element just loses its
 * styling.
 */
#pragma once
// The report page's style sheet, inlined into every page: the tracker's dark colours.

#include <string_view>

namespace lumbrel {

// The raw string ends only at a parenthesis followed by css and a quote, so the quotes and
// parentheses of the CSS need no escaping. Order matters within it: the narrow-window block stands
// last because its selectors weigh the same as the ones they replace, and of equal rules the later
// wins; moved to the top, it would lose to the wide layout. In svg.strip, the automatic height
// goes with the width limit: a strip wider than its cell shrinks in proportion through its
// viewBox.
inline constexpr std::string_view htmlPageStyle = R"css(
:root { color-scheme: dark; --bg: rgb(29,16,23); --panel: rgb(43,27,36); --line: rgb(74,52,65);
  --text: rgb(250,235,246); --muted: rgb(190,165,182); --active: rgb(94,204,146); --idle: rgb(240,184,80);
  --away: rgb(112,146,214); --paused: rgb(196,128,226); --other: rgb(140,130,136); }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--text);
  font: 14px/1.45 "Segoe UI", system-ui, -apple-system, "Noto Sans", "DejaVu Sans", sans-serif; }
main { max-width: 1080px; margin: 0 auto; padding: 28px 24px 40px; }
header { display: flex; justify-content: space-between; align-items: baseline; flex-wrap: wrap; gap: 8px; }
h1 { font-size: 23px; margin: 0; font-weight: 700; }
.period { font-size: 17px; color: var(--muted); }
h2 { font-size: 16px; margin: 30px 0 10px; font-weight: 600; letter-spacing: .02em; }
.totals { display: grid; grid-template-columns: repeat(4, 1fr); gap: 12px; margin-top: 20px; }
.total { background: var(--panel); border-radius: 8px; padding: 12px 16px; border-left: 5px solid var(--other); }
.total .name { display: block; color: var(--muted); font-size: 13px; }
.total .value { font-size: 24px; font-variant-numeric: tabular-nums; font-weight: 600; }
.total.k-active { border-color: var(--active); } .total.k-idle { border-color: var(--idle); }
.total.k-away { border-color: var(--away); } .total.k-paused { border-color: var(--paused); }
.legend { display: flex; gap: 18px; color: var(--muted); font-size: 13px; margin: 4px 0 8px; }
.swatch { display: inline-block; width: 12px; height: 12px; border-radius: 3px; margin-right: 6px; vertical-align: -1px; }
.swatch.k-active { background: var(--active); } .swatch.k-idle { background: var(--idle); }
.swatch.k-away { background: var(--away); } .swatch.k-paused { background: var(--paused); }
.day { background: var(--panel); border-radius: 8px; padding: 8px 12px 10px; margin-bottom: 10px; }
.day .scroll { overflow-x: auto; }
.day h3 { font-size: 14px; margin: 0 0 4px; font-weight: 600; display: flex; flex-wrap: wrap; gap: 4px 14px; }
.day h3 .sum { color: var(--muted); font-weight: 400; font-variant-numeric: tabular-nums; }
.day h3 .note { color: var(--idle); font-weight: 400; }
.empty, .note { color: var(--muted); margin: 0 0 8px; font-size: 13px; }
svg.timeline { display: block; }
svg .span { shape-rendering: crispEdges; }
svg .lane { fill: rgba(255,255,255,.04); }
svg .lane-name { fill: var(--text); font-size: 12px; }
svg .hour { fill: var(--muted); font-size: 10px; text-anchor: middle; }
svg .tick { stroke: var(--line); stroke-width: 1; }
svg .span.k-active { fill: var(--active); } svg .span.k-idle { fill: var(--idle); }
svg .span.k-away { fill: var(--away); } svg .span.k-paused { fill: var(--paused); }
svg .span.k-other { fill: var(--other); }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 4px 10px 4px 0; vertical-align: top; }
th { color: var(--muted); font-weight: 400; font-size: 13px; border-bottom: 1px solid var(--line); }
td.time, th.time { white-space: nowrap; }
td.name { overflow-wrap: anywhere; }
.bar { height: 12px; border-radius: 3px; background: var(--active); min-width: 1px; }
.hours .day-name { width: 120px; } .hours .day-active { width: 100px; }
.columns { display: grid; grid-template-columns: 1fr 1fr; gap: 28px; }
.columns th.time, .columns td.time { width: 90px; }
.calendar .group-name { white-space: nowrap; } .calendar td { vertical-align: middle; }
svg.strip { display: block; max-width: 100%; height: auto; }
tr.gap td { font-size: 13px; padding: 2px 0; }
.muted { color: var(--muted); }
.dot { display: inline-block; width: 9px; height: 9px; border-radius: 50%; margin-right: 6px; background: var(--other); }
.dot.k-active { background: var(--active); } .dot.k-idle { background: var(--idle); }
.dot.k-away { background: var(--away); } .dot.k-paused { background: var(--paused); }
footer { margin-top: 30px; color: var(--muted); font-size: 12px; }
/* A narrow window: one column of tables, totals two by two, nothing wider than the window. */
@media (max-width: 720px) {
  main { padding: 20px 12px 32px; }
  .totals { grid-template-columns: repeat(2, 1fr); }
  .columns { grid-template-columns: 1fr; gap: 0; }
  .legend { flex-wrap: wrap; gap: 6px 14px; }
  .hours .day-name { width: auto; } .hours .day-active { width: auto; }
  .calendar .group-name { white-space: normal; }
  th, td { padding-right: 6px; }
}
)css";

}  // namespace lumbrel
