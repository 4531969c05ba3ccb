#!/usr/bin/env bash
# Makes docs/screenshots/companion-console.png and companion-console-144dpi.png: `lumbrel report
# hours` in a Wine console set to code page 850, on a virtual display, of a small history whose
# task names hold letters that code page lacks (Ł, ź): they show because the companion writes wide
# text to a console.
#   console_screenshot.sh [LUMBREL.EXE]   (default: the Windows build's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/windows/companion/lumbrel.exe}")
work=$(mktemp -d)
source "$root/scripts/virtual_display.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
cleanup() {
  stop_display_for_wine
  rm -rf "$work"
}
trap cleanup EXIT
start_display_for_wine 1400x700
cp "$exe" "$work/lumbrel.exe"
cat >"$work/history.json" <<'JSON'
{"Version":1,"Tasks":[{"ID":1,"Name":"Übersetzung für Zürich","Weekly":false},{"ID":2,"Name":"Réunion à Łódź","Weekly":true}],"History":[{"Start":"2025-03-05T08:00:00Z","End":"2025-03-05T09:30:00Z","TaskID":1,"TaskName":"Übersetzung für Zürich","App":"WINWORD","Kind":"Active"},{"Start":"2025-03-05T09:30:00Z","End":"2025-03-05T09:45:00Z","TaskID":1,"TaskName":"Übersetzung für Zürich","App":"","Kind":"Idle"},{"Start":"2025-03-05T10:00:00Z","End":"2025-03-05T11:10:00Z","TaskID":2,"TaskName":"Réunion à Łódź","App":"Code","Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":2}
JSON
printf '@echo off\r\nchcp 850 >nul\r\nlumbrel.exe report hours --period day --at 2025-03-05 history.json\r\n' >"$work/run.bat"
timeout 60 wineboot -i >/dev/null 2>&1 || true

# The console at `dpi` (Wine scales its font with the system DPI), cropped to `width` by `height`
# 96-DPI units of its text below the top `skip` units.
shoot() {
  local dpi=$1 picture=$2 width=661 height=200 skip=20
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  (cd "$work" && timeout 40 wine wineconsole cmd /k run.bat >/dev/null 2>&1 &)
  for _ in $(seq 60); do
    xwininfo -root -tree 2>/dev/null | grep -q '"C:\\windows\\system32\\cmd.exe"' && break
    sleep 0.5
  done
  sleep 4  # the report prints a moment after the window shows
  import -window root -crop "$((width * dpi / 96))x$((height * dpi / 96))+0+$((skip * dpi / 96))" +repage \
    "$root/docs/screenshots/$picture"
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  echo "wrote docs/screenshots/$picture"
}
shoot 96 companion-console.png
shoot 144 companion-console-144dpi.png
