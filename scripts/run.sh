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
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the tracker on $DISPLAY (history under $WINEPREFIX)"
  exec wine "$exe"
fi

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$number_file")"
rm -f "$number_file"
stop_all() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap stop_all EXIT

echo "No display: running the tracker on the virtual display $DISPLAY"
wine "$exe" &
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
