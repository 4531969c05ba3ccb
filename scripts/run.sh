#!/usr/bin/env bash
# Shows the system at work on a fresh Debian 12 machine as root: builds the command-line
# companion and runs its check and hours report on a sample history.
#   scripts/run.sh [HISTORY_FILE]
set -euo pipefail

cd "$(dirname "$0")/.."
history=${1:-tests/data/sample-history.json}
report=(--period week)
if [ $# -eq 0 ]; then
  report+=(--at 2025-03-04T18:00:00+01:00)   # the week of the sample
fi

bash scripts/setup.sh >/dev/null
cmake --preset native >/dev/null
if ! cmake --build --preset native -j 2 --target lumbrel >/dev/null; then
  echo "run.sh: the lumbrel companion does not build yet" >&2
  exit 1
fi

echo "\$ lumbrel check $history"
build/native/companion/lumbrel check "$history"
echo
echo "\$ lumbrel report hours ${report[*]} $history"
build/native/companion/lumbrel report hours "${report[@]}" "$history"
