#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix: ctest calls this for every Windows
# test executable, several at once when run in parallel.
#
#   WINEPREFIX   defaults to <build>/wineprefix, found from the program's path (the nearest
#                parent folder that holds CMakeCache.txt), else ./wineprefix
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  [ -f "$dir/CMakeCache.txt" ] || dir=$PWD
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG=-all
# A fresh prefix would offer to install Mono and Gecko; nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

wine=$(command -v wine64 || command -v wine)

# The first boot of a prefix takes about ten seconds and must happen once: tests started in
# parallel wait on the lock until the prefix is ready, then go on without it.
if [ ! -f "$WINEPREFIX/.lumbrel-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.lumbrel-ready" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      # wineboot returns before the prefix's registry is written out.
      wineserver -w
      touch "$WINEPREFIX/.lumbrel-ready"
    fi
  ) 9>"$WINEPREFIX/.lumbrel-boot.lock"
fi

exec "$wine" "$@"
