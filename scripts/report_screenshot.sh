#!/usr/bin/env bash
# Makes docs/screenshots/report-page.png: the report page of the sample history (four weeks in
# Berlin; the week shown ends with the 25-hour day of the clock change) rendered by headless
# Chromium. Needs a built lumbrel: report_screenshot.sh [LUMBREL]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lumbrel=${1:-$root/build/native/companion/lumbrel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=Europe/Berlin
python3 "$root/tools/sample_history.py" >"$work/history.json"
"$lumbrel" html --period week --at 2025-10-27T09:00:00+01:00 --offset -1 "$work/history.json" >"$work/report.html"
timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$work/profile" \
  --hide-scrollbars --window-size=1100,1580 --screenshot="$root/docs/screenshots/report-page.png" \
  "file://$work/report.html" 2>/dev/null
echo "wrote docs/screenshots/report-page.png"
