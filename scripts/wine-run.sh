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
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
wine_environment
boot_wine_prefix

# A program that starts just as the prefix's Wine server shuts down or restarts is refused with
# "wine client error" before any of its own code runs; such a start is tried again, twice at
# most. Every other outcome, a failure included, is the program's own and is passed on.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
  # Standard error passes through tee on its way out; standard output goes straight out.
  set +e
  { "$lumbrel_wine" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -eq 0 ] || ! grep -q '^wine client error' "$errors"; then
    exit "$rc"
  fi
  echo "wine-run.sh: Wine's server went away as $1 started (attempt $attempt)" >&2
  sleep 1
done
exit "$rc"
