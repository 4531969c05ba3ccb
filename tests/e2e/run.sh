#!/usr/bin/env bash
# End-to-end tests: the real tracker under Wine on a virtual display, driven by e2e_tests.exe.
#
#   tests/e2e/run.sh [--no-build] [--build-dir DIR] [--update-screenshots] [GTEST_ARGS...]
#
# Builds e2e_tests and the tracker in the windows preset's folder unless --no-build, starts Xvfb
# on a free display with a Wine prefix of its own, keeps the pointer moving over the tracker's
# mini timer (under Xvfb nobody types, and after five quiet minutes every sample counts as idle),
# mounts a folder whose flush takes six seconds for the slow-disk test (FUSE; the test is skipped
# with the reason where that cannot be done), runs the tests, turns the screenshots into PNG files
# in <build>/e2e-artifacts and, with --update-screenshots, copies them to docs/screenshots. Exits
# non-zero when a test fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
do_build=1
update_screenshots=0
gtest_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) do_build=0 ;;
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    --update-screenshots) update_screenshots=1 ;;
    *) gtest_args+=("$1") ;;
  esac
  shift
done

start_time=$SECONDS
tests_timeout=540      # seconds for the whole test program; a hung test must not hang the run
source "$root/scripts/wine_prefix.sh"
wine=$lumbrel_wine
export WINEPREFIX=$build/e2e-wineprefix
wine_environment
# Dates in the reports and export names are local: one zone for the driver and the tracker.
export TZ=Europe/Berlin
artifacts=$build/e2e-artifacts
export LUMBREL_E2E_ARTIFACTS=$artifacts

if [ "$do_build" = 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset windows >/dev/null || exit 1
  fi
  cmake --build "$build" -j 2 --target e2e_tests || exit 1
fi
tests_exe=$build/tests/e2e/e2e_tests.exe
if [ ! -f "$tests_exe" ]; then
  echo "run.sh: $tests_exe is missing; build the windows preset first" >&2
  exit 1
fi

# A folder whose flush to the disk takes six seconds, for the slow-disk test: a FUSE pass-through.
# Where this machine cannot mount one, the test is skipped and says why.
slow_disk=$build/e2e-slow-disk
slow_pid=""
mount_slow_folder() {
  local why=""
  if [ ! -c /dev/fuse ]; then
    why="this machine has no /dev/fuse"
  elif ! command -v fusermount3 >/dev/null; then
    why="fusermount3 is missing (Debian package fuse3)"
  elif ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
    why="fusepy is missing (Debian package python3-fusepy)"
  fi
  if [ -z "$why" ]; then
    fusermount3 -uz "$slow_disk/mount" 2>/dev/null  # left behind by a run that was killed
    rm -rf "$slow_disk"
    mkdir -p "$slow_disk/source" "$slow_disk/mount"
    /usr/bin/python3 "$root/tests/e2e/slow_disk/slow_flush_fs.py" "$slow_disk/source" "$slow_disk/mount" 6 \
      2>"$slow_disk/mount.log" &
    slow_pid=$!
    for _ in $(seq 50); do
      mountpoint -q "$slow_disk/mount" && break
      sleep 0.1
    done
    mountpoint -q "$slow_disk/mount" || why="the FUSE mount failed: $(tail -n 1 "$slow_disk/mount.log")"
  fi
  if [ -z "$why" ]; then
    export LUMBREL_E2E_SLOW_FOLDER="Z:${slow_disk//\//\\}\\mount"
  else
    export LUMBREL_E2E_SLOW_FOLDER_MISSING="skipped: $why"
    echo "run.sh: the slow-disk test is $LUMBREL_E2E_SLOW_FOLDER_MISSING"
  fi
}

source "$root/scripts/virtual_display.sh"
keeper_pid=""
cleanup() {
  [ -n "$keeper_pid" ] && kill "$keeper_pid" 2>/dev/null && wait "$keeper_pid" 2>/dev/null
  if [ -n "$slow_pid" ]; then
    fusermount3 -uz "$slow_disk/mount" 2>/dev/null
    wait "$slow_pid" 2>/dev/null
  fi
  stop_display_for_wine
}
trap cleanup EXIT
start_display_for_wine
mount_slow_folder
echo "run.sh: display $DISPLAY, prefix $WINEPREFIX"

# Unmanaged windows: no two-second wait for a window manager at each Collapse and each Quit, and
# frames drawn by Wine, as the screenshots should show them.
boot_wine_prefix --unmanaged

# GetLastInputInfo counts only input that reached a Wine window, so the pointer visits the mini
# timer's title bar (only the mini timer is titled "Lumbrel") and then rests in the bottom left
# corner, where a tray menu opened at the pointer cannot catch it.
(
  while :; do
    for id in $(xdotool search --name '^Lumbrel$' 2>/dev/null); do
      xdotool mousemove --window "$id" 40 8 2>/dev/null
      break
    done
    xdotool mousemove 0 1023 2>/dev/null
    sleep 1
  done
) &
keeper_pid=$!

rm -rf "$artifacts"
mkdir -p "$artifacts"
log=$build/e2e.log
timeout -k 10 "$tests_timeout" "$wine" "$tests_exe" --gtest_color=no "${gtest_args[@]}" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
[ "$rc" = 124 ] && echo "run.sh: the tests did not finish within $tests_timeout s" >&2

for bitmap in "$artifacts"/*.bmp; do
  [ -f "$bitmap" ] || continue
  convert "$bitmap" "${bitmap%.bmp}.png" && rm -f "$bitmap"
done
if [ "$update_screenshots" = 1 ]; then
  mkdir -p "$root/docs/screenshots"
  cp "$artifacts"/*.png "$root/docs/screenshots/" 2>/dev/null
fi

echo
echo "=== end-to-end summary"
grep -E '^\[(==========|  PASSED  |  FAILED  )\]' "$log" | grep -v ' Running ' || echo "no gtest summary"
ls "$artifacts"/*.png 2>/dev/null | sed 's|^|screenshot: |'
echo "wall time: $((SECONDS - start_time)) s"
exit "$rc"
