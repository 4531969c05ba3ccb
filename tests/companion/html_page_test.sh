#!/usr/bin/env bash
# The report page in a real browser: headless Chromium renders `lumbrel html` of a sample history
# (a few tasks over four weeks in Berlin, with the end of daylight-saving time and hostile task
# names), and the rendered page must show the same figures as `lumbrel report hours` of the same
# history and period, with no element that runs code or fetches anything. Ranges of weeks and
# months show compact rows whose sums are the text report's days added up; and in a window 600
# pixels wide no part of any page reaches past the window's edge.
#   html_page_test.sh LUMBREL SOURCE_DIR
set -uo pipefail
lumbrel=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=Europe/Berlin
failures=0

python3 "$source_dir/tools/sample_history.py" >"$work/sample.json" || exit 1
# Sessions whose names try to become markup, one in each context the page uses.
python3 - "$work/sample.json" "$work/history.json" <<'PY' || exit 1
import json, sys
ledger = json.load(open(sys.argv[1], encoding="utf-8"))
hostile = [
    (5, "<script>alert(1)</script>", "\"><img src=x onerror=alert(2)>", "2025-10-22T19:00:00+02:00", "2025-10-22T19:40:00+02:00"),
    (6, "x' onmouseover='alert(3)", "</td></tr></table><script>alert(4)</script>", "2025-10-22T19:40:00+02:00", "2025-10-22T20:05:00+02:00"),
    (7, "R&D &amp; \"Ünïcödé\" ✓", "<style>body{display:none}</style>", "2025-10-23T19:00:00+02:00", "2025-10-23T19:20:00+02:00"),
]
for task_id, name, app, start, end in hostile:
    ledger["Tasks"].append({"ID": task_id, "Name": name, "Weekly": False})
    ledger["History"].append({"Start": start, "End": end, "TaskID": task_id, "TaskName": name, "App": app, "Kind": "Active"})
ledger["NextTaskID"] = 7
json.dump(ledger, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False, separators=(",", ":"))
PY

render() {  # page.html dom.html [screenshot.png]
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  local flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$profile")
  timeout 120 chromium "${flags[@]}" --dump-dom "file://$1" >"$2" 2>"$work/chromium.log" || {
    echo "FAIL: chromium could not render $1: $(tail -5 "$work/chromium.log")"
    return 1
  }
  if [ -n "${3:-}" ]; then
    timeout 120 chromium "${flags[@]}" --hide-scrollbars --window-size=1100,1600 --screenshot="$3" "file://$1" \
      >/dev/null 2>>"$work/chromium.log"
  fi
}

# A copy of the page with a script that measures it in a narrow window: what reaches past the
# window's right edge, other than inside a box that scrolls on its own (a day's timeline).
narrow_layout() {  # page.html -> prints "width W scroll S outside ELEMENTS"
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  {
    sed 's|</body></html>||' "$1"
    cat <<'JS'
<script>
const width = document.documentElement.clientWidth;
const outside = [];
for (const element of document.querySelectorAll("body *")) {
  const scroller = element.parentElement && element.parentElement.closest(".scroll");
  if (scroller) continue;
  const box = element.getBoundingClientRect();
  if (box.right > width + 0.5 || box.left < -0.5) outside.push(element.tagName + "." + (element.getAttribute("class") || ""));
}
const report = document.createElement("pre");
report.id = "layout";
report.textContent = "width " + width + " scroll " + document.documentElement.scrollWidth + " outside " + outside.slice(0, 6).join(" ");
document.body.appendChild(report);
</script></body></html>
JS
  } >"$work/narrow.html"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars --window-size=600,1000 \
    --dump-dom "file://$work/narrow.html" 2>>"$work/chromium.log" | grep -o 'id="layout">[^<]*' | sed 's/id="layout">//'
}

for period in "--period week --at 2025-10-26T20:00:00+01:00" "--period month --at 2025-10-31T12:00:00+01:00" \
  "--period day --at 2025-10-26T20:00:00+01:00" "--from 2025-09-15 --to 2025-11-30 --at 2025-12-01T12:00:00+01:00" \
  "--from 2025-01-01 --to 2025-12-31 --at 2025-12-31T12:00:00+01:00"; do
  # shellcheck disable=SC2086  # the options are words
  "$lumbrel" html $period "$work/history.json" >"$work/page.html" || { echo "FAIL: html $period"; failures=$((failures + 1)); continue; }
  # shellcheck disable=SC2086
  "$lumbrel" report hours $period "$work/history.json" >"$work/hours.txt" || { echo "FAIL: report $period"; failures=$((failures + 1)); continue; }
  shot=""
  [ "$period" = "${period#--period week}" ] || shot="$work/page.png"
  if ! render "$work/page.html" "$work/dom.html" "$shot"; then
    failures=$((failures + 1))
    continue
  fi
  echo "$period:"
  python3 "$source_dir/tests/companion/html_page_check.py" "$work/dom.html" "$work/hours.txt" || failures=$((failures + 1))
  layout=$(narrow_layout "$work/page.html")
  case "$layout" in
    "width 600 scroll 600 outside ") echo "ok: at 600 pixels the page stays inside the window" ;;
    *) echo "FAIL: at 600 pixels: ${layout:-no measurement}"; failures=$((failures + 1)) ;;
  esac
  if [ -n "$shot" ]; then
    # The page really paints: a screenshot of the right size, not a blank or an error page.
    size=$(identify -format '%wx%h %k' "$shot" 2>/dev/null)
    case "$size" in
      "1100x1600 "*) colours=${size#* }; [ "$colours" -gt 50 ] || { echo "FAIL: a flat screenshot ($size)"; failures=$((failures + 1)); } ;;
      *) echo "FAIL: no screenshot ($size)"; failures=$((failures + 1)) ;;
    esac
  fi
done

[ "$failures" -eq 0 ]
