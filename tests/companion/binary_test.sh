#!/usr/bin/env bash
# The lumbrel executable itself, as a user runs it: exit codes, a path with non-ASCII letters,
# output bytes, and a gigabyte of noise refused without a crash or a change to the file.
#   binary_test.sh LUMBREL [EMULATOR...]
set -uo pipefail
lumbrel=("${@:2}" "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, expected exit code, actual exit code
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1 (exit $3, expected $2)"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

folder="$work/Zeit für Ärger ✓"
mkdir -p "$folder"
history="$folder/history.json"
printf '%s\n' '{"Version":1,"Tasks":null,"History":[{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:00:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0}' >"$history"

"${lumbrel[@]}" check "$history" >"$work/out" 2>"$work/err"
check "check of a history under a non-ASCII path" 0 $?
grep -q '^0 tasks, 1 spans, first day 2025-03-0[45], last day 2025-03-0[45]$' "$work/out" || {
  echo "FAIL: check printed: $(cat "$work/out" "$work/err")"
  failures=$((failures + 1))
}

"${lumbrel[@]}" normalize "$history" >"$work/normalized"
check "normalize" 0 $?
cmp -s "$history" "$work/normalized" || {
  echo "FAIL: normalize changed a canonical file (line ends must stay LF)"
  failures=$((failures + 1))
}

"${lumbrel[@]}" report minutes "$history" >/dev/null 2>&1
check "an unknown report is a usage error" 2 $?

printf '{"Version":1,"Tasks":[' >"$work/cut.json"
"${lumbrel[@]}" check "$work/cut.json" >/dev/null 2>"$work/err"
check "a damaged history" 1 $?
grep -q '^reading history: ' "$work/err" || {
  echo "FAIL: damaged history error: $(cat "$work/err")"
  failures=$((failures + 1))
}

if [ "${LUMBREL_SKIP_GIGABYTE:-}" != 1 ]; then
  head -c 1G /dev/urandom >"$work/noise.json"
  before=$(md5sum <"$work/noise.json")
  "${lumbrel[@]}" check "$work/noise.json" >/dev/null 2>"$work/err"
  check "a gigabyte of noise" 1 $?
  grep -q '^reading history: ' "$work/err" || {
    echo "FAIL: noise error: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  }
  [ "$before" = "$(md5sum <"$work/noise.json")" ] || {
    echo "FAIL: the noise file changed"
    failures=$((failures + 1))
  }
fi

[ "$failures" -eq 0 ]
