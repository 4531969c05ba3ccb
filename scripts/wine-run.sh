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

exec "$lumbrel_wine" "$@"
