#!/usr/bin/env bash
# Runs the tracker on a fresh Debian 12 machine as root: installs what is missing, builds
# "Orvane Lumbrel by Mirt.exe" and starts it under Wine. With a display ($DISPLAY) it runs there
# until you quit it; without one it runs on a virtual display, saves a screenshot of both windows
# to build/run-screenshot.png and stops.
# The history lives in the tracker's own Wine prefix, which survives rebuilds:
#   ${LUMBREL_WINEPREFIX:-$HOME/.local/share/orvane-lumbrel/wineprefix}
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j 2 --target tracker >/dev/null

exe="$root/build/windows/shell/Orvane Lumbrel by Mirt.exe"
export WINEPREFIX=${LUMBREL_WINEPREFIX:-$HOME/.local/share/orvane-lumbrel/wineprefix}
source scripts/wine_prefix.sh
wine_environment

if [ -n "${DISPLAY:-}" ]; then
  boot_wine_prefix
  echo "Starting the tracker on $DISPLAY (history under $WINEPREFIX)"
  exec "$lumbrel_wine" "$exe"
fi

source scripts/virtual_display.sh
start_virtual_display 1280x800
stop_all() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  stop_virtual_display
}
trap stop_all EXIT

boot_wine_prefix
echo "No display: running the tracker on the virtual display $DISPLAY"
"$lumbrel_wine" "$exe" &
# Both windows are up once the mini timer ("Lumbrel") exists.
for _ in $(seq 120); do
  if xdotool search --name '^Lumbrel$' >/dev/null 2>&1; then
    break
  fi
  sleep 0.5
done
sleep 2
import -window root "$root/build/run-screenshot.png"
echo "Screenshot of the running tracker: $root/build/run-screenshot.png"
