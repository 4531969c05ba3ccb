#!/usr/bin/env bash
# The lumbrel executable itself, as a user runs it: exit codes, help and version, a path with
# non-ASCII letters, output bytes, reports, repair, correct, and a gigabyte of noise refused without a
# crash or a change to the file.
#   LUMBREL_EXPECTED_VERSION=x.y.z binary_test.sh LUMBREL [EMULATOR...]
set -uo pipefail
lumbrel=("${@:2}" "$(realpath "$1")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
emulated=$(($# > 1))
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {  # description, expected exit code, actual exit code[, the command's error output]
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1 (exit $3, expected $2)${4:+: $(head -c 400 "$4")}"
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

# In place: the history with an open span, normalized over itself, holds it closed afterwards.
open_history="$folder/open.json"
printf '%s\n' '{"Version":1,"Tasks":null,"History":null,"Current":{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:00:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"},"SessionStart":"2025-03-05T09:00:00Z","NextTaskID":0}' >"$open_history"
"${lumbrel[@]}" normalize --out "$open_history" "$open_history" >"$work/out" 2>"$work/err"
check "normalize --out onto the history itself" 0 $?
printf '%s\n' '{"Version":1,"Tasks":null,"History":[{"Start":"2025-03-05T09:00:00Z","End":"2025-03-05T10:00:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"}],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0}' >"$work/expected"
cmp -s "$open_history" "$work/expected" || fail "normalize --out in place wrote: $(head -c 300 "$open_history") $(cat "$work/err")"
[ -s "$work/out" ] && fail "normalize --out printed: $(head -c 200 "$work/out")"
ls -A "$folder" | grep -q '\.tmp$' && fail "normalize --out left a temporary file: $(ls -A "$folder")"

"${lumbrel[@]}" report minutes "$history" >/dev/null 2>&1
check "an unknown report is a usage error" 2 $?

printf '{"Version":1,"Tasks":[' >"$work/cut.json"
"${lumbrel[@]}" check "$work/cut.json" >/dev/null 2>"$work/err"
check "a damaged history" 1 $?
grep -q "^lumbrel check: .*cut.json is damaged (at line 1, column .*). Run 'lumbrel repair " "$work/err" || {
  echo "FAIL: damaged history error: $(cat "$work/err")"
  failures=$((failures + 1))
}

# Help for the program and for every command, on standard output with exit code 0.
"${lumbrel[@]}" --help >"$work/out" 2>"$work/err"
check "--help" 0 $?
for command in check normalize report export repair merge correct; do
  grep -q "^  $command " "$work/out" || fail "--help does not list $command"
  "${lumbrel[@]}" "$command" --help >"$work/help" 2>"$work/err"
  check "$command --help" 0 $?
  grep -q "^Usage: lumbrel $command " "$work/help" || fail "$command --help printed: $(cat "$work/help" "$work/err")"
done
"${lumbrel[@]}" >/dev/null 2>"$work/err"
check "no command is a usage error" 2 $?
grep -q "^Usage: lumbrel" "$work/err" || fail "no command: $(cat "$work/err")"

"${lumbrel[@]}" --version >"$work/out"
check "--version" 0 $?
[ "$(cat "$work/out")" = "lumbrel ${LUMBREL_EXPECTED_VERSION:-?}" ] || fail "--version printed $(cat "$work/out")"

# A mistyped path is an error, and nothing is created in its place.
"${lumbrel[@]}" check "$folder/histroy.json" >"$work/out" 2>"$work/err"
check "check of a path that names no file" 1 $?
grep -q "^lumbrel check: no file at .*histroy.json" "$work/err" || fail "missing file: $(cat "$work/err")"
[ ! -e "$folder/histroy.json" ] || fail "a missing history was created"

# Reports of a range of dates, in each format.
"${lumbrel[@]}" report hours --from 2025-03-04 --to 2025-03-06 --at 2025-03-07T00:00:00Z "$history" >"$work/out" 2>"$work/err"
check "report hours of a range" 0 $?
[ "$(grep -c '^[A-Z][a-z][a-z] Mar 0[4-6]     ' "$work/out")" = 3 ] || fail "range rows: $(cat "$work/out" "$work/err")"
"${lumbrel[@]}" report apps --period month --at 2025-03-07T00:00:00Z --format json "$history" >"$work/out" 2>"$work/err"
check "report apps as JSON" 0 $?
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); assert r["view"]=="apps" and r["apps"]==[{"name":"code","activeSeconds":3600.0}], r' \
  "$work/out" || fail "JSON report: $(cat "$work/out" "$work/err")"
"${lumbrel[@]}" report activity --offset=-1 --period week --at 2025-03-12T00:00:00Z --format csv "$history" >"$work/out"
check "report activity as CSV" 0 $?
[ "$(sed -n 1p "$work/out")" = "Start,End,Seconds,Task,Application,Status" ] && grep -q ',3600.000,General tracking,code,Active$' "$work/out" ||
  fail "CSV report: $(cat "$work/out")"

# Repair: a cut history gives a new file that loads; the damaged one is only read.
head -c 200 "$history" >"$folder/cut.json"
before=$(md5sum <"$folder/cut.json")
"${lumbrel[@]}" repair "$folder/cut.json" "$folder/repaired.json" >"$work/out" 2>"$work/err"
check "repair of a cut history" 0 $?
grep -q "^Recovered 0 tasks and 1 span into" "$work/out" || fail "repair said: $(cat "$work/out" "$work/err")"
"${lumbrel[@]}" check "$folder/repaired.json" >"$work/out" 2>"$work/err"
check "the repaired history loads" 0 $?
[ "$before" = "$(md5sum <"$folder/cut.json")" ] || fail "repair changed the damaged file"
"${lumbrel[@]}" repair "$folder/cut.json" "$folder/repaired.json" >/dev/null 2>&1
check "repair refuses an existing file" 2 $?
"${lumbrel[@]}" repair --force "$folder/cut.json" "$folder/repaired.json" >/dev/null 2>"$work/err"
check "repair --force replaces it" 0 $? "$work/err"
same=("$folder/../$(basename "$folder")/cut.json")
if [ "$emulated" = 1 ]; then
  same+=("$folder/CUT.JSON")  # Windows names ignore letter case
fi
for spelling in "${same[@]}"; do
  "${lumbrel[@]}" repair --force "$folder/cut.json" "$spelling" >/dev/null 2>"$work/err"
  check "repair refuses to write over the damaged file as $spelling" 2 $?
done
[ "$before" = "$(md5sum <"$folder/cut.json")" ] || fail "repair changed the damaged file"
(cd "$folder" && "${lumbrel[@]}" repair cut.json bare.json >/dev/null 2>"$work/err")
check "repair to a bare file name in the working folder" 0 $?
"${lumbrel[@]}" check "$folder/bare.json" >/dev/null 2>&1
check "the repaired history under a bare name loads" 0 $?
"${lumbrel[@]}" repair "$history" "$folder/copy.json" >/dev/null 2>&1
check "repair of a history that loads" 0 $?
cmp -s "$history" "$folder/copy.json" || fail "a history that loads was not copied unchanged"
head -c 20 "$history" >"$folder/stub.json"
"${lumbrel[@]}" repair "$folder/stub.json" "$folder/nothing.json" >/dev/null 2>&1
check "repair with nothing to recover" 1 $?
[ ! -e "$folder/nothing.json" ] || fail "an empty repair was written"

# Merge: a history and a copy another run left beside it join into a new file; the inputs are only
# read, and OUT may name none of them, by any spelling.
cat >"$folder/copy.json" <<'JSON'
{"Version":1,"Tasks":[{"ID":1,"Name":"Mail ✓","Weekly":false}],"History":[{"Start":"2025-03-05T09:30:00Z","End":"2025-03-05T11:00:00Z","TaskID":1,"TaskName":"Mail ✓","App":"mail","Kind":"Idle"}],"Current":{"Start":"2025-03-05T11:00:00Z","End":"2025-03-05T11:20:00Z","TaskID":1,"TaskName":"Mail ✓","App":"mail","Kind":"Active"},"SessionStart":"2025-03-05T09:30:00Z","NextTaskID":1}
JSON
inputs_before=$(cat "$history" "$folder/copy.json" | md5sum)
"${lumbrel[@]}" merge "$history" "$folder/copy.json" --out "$folder/merged.json" >"$work/out" 2>"$work/err"
check "merge of a history and a copy" 0 $?
grep -q "copy.json: 1 span taken whole, 1 span cut where another file's span wins; tasks: 0 matched by name, 1 added.$" "$work/out" &&
  grep -q "^Wrote .*merged.json: 1 task, 3 spans.$" "$work/out" || fail "merge said: $(cat "$work/out" "$work/err")"
"${lumbrel[@]}" report activity --period day --at 2025-03-05T23:00:00Z --format csv "$folder/merged.json" >"$work/out" 2>"$work/err"
check "the merged history loads" 0 $?
grep -q '^2025-03-05T10:00:00Z,2025-03-05T11:00:00Z,3600.000,Mail ✓,mail,Idle$' "$work/out" &&
  grep -q '^2025-03-05T11:00:00Z,2025-03-05T11:20:00Z,1200.000,Mail ✓,mail,Active$' "$work/out" ||
  fail "merged spans: $(cat "$work/out" "$work/err")"
"${lumbrel[@]}" merge "$history" "$history" "$history" --out "$folder/thrice.json" >/dev/null 2>&1
check "merge of a history with itself" 0 $?
"${lumbrel[@]}" normalize "$history" | cmp -s - "$folder/thrice.json" || fail "a history merged with itself is not itself"
"${lumbrel[@]}" merge "$history" "$folder/copy.json" --out "$folder/merged.json" >/dev/null 2>"$work/err"
check "merge refuses an existing OUT" 2 $?
"${lumbrel[@]}" merge --force "$history" "$folder/copy.json" --out "$folder/merged.json" >/dev/null 2>"$work/err"
check "merge --force replaces it" 0 $? "$work/err"
spellings=("$folder/../$(basename "$folder")/copy.json" "$folder/no such folder/../copy.json")
if [ "$emulated" = 1 ]; then
  spellings+=("$folder/COPY.JSON")  # Windows names ignore letter case
fi
for spelling in "${spellings[@]}"; do
  "${lumbrel[@]}" merge --force "$history" "$folder/copy.json" --out "$spelling" >/dev/null 2>"$work/err"
  check "merge refuses to write over an input as $spelling" 2 $?
done
[ ! -e "$folder/no such folder" ] || fail "a refused merge made a folder"
[ "$inputs_before" = "$(cat "$history" "$folder/copy.json" | md5sum)" ] || fail "merge changed an input"
"${lumbrel[@]}" merge "$history" "$folder/cut.json" --out "$folder/never.json" >/dev/null 2>"$work/err"
check "merge with a damaged input" 1 $?
grep -q "^lumbrel merge: .*cut.json is damaged" "$work/err" || fail "damaged input: $(cat "$work/err")"
[ ! -e "$folder/never.json" ] || fail "a failed merge wrote its OUT"
"${lumbrel[@]}" merge "$history" --out "$folder/never.json" >/dev/null 2>&1
check "merge of one file is a usage error" 2 $?

# A correction changes the file in place after keeping it in Backups beside it; a refusal and a
# usage error leave it as it was. The range is in local time: these run in UTC.
cp "$history" "$folder/corrected.json"
TZ=UTC "${lumbrel[@]}" correct "$folder/corrected.json" --from "2025-03-05 09:15" --to "2025-03-05 09:30" \
  --as away >"$work/out" 2>"$work/err"
check "correct" 0 $?
grep -q '^0:15:00 of Active time in 1 span becomes Away\.$' "$work/out" || fail "correct said: $(cat "$work/out" "$work/err")"
kept=("$folder"/Backups/history\ ????-??-??\ ??????.json)
[ -f "${kept[0]}" ] && cmp -s "$history" "${kept[0]}" || fail "no backup of the history as it stood: ${kept[*]}"
grep -q '"End":"2025-03-05T09:15:00Z","TaskID":0,"TaskName":"","App":"code","Kind":"Active"},{"Start":"2025-03-05T09:15:00Z","End":"2025-03-05T09:30:00Z","TaskID":0,"TaskName":"","App":"","Kind":"Away"},{"Start":"2025-03-05T09:30:00Z"' \
  "$folder/corrected.json" || fail "corrected history: $(cat "$folder/corrected.json")"
"${lumbrel[@]}" check "$folder/corrected.json" >"$work/out" 2>&1
check "the corrected history loads" 0 $?
before=$(md5sum <"$folder/corrected.json")
TZ=UTC "${lumbrel[@]}" correct "$folder/corrected.json" --from "2025-03-05 09:30" --to "2025-03-05 09:15" \
  --as remove >/dev/null 2>"$work/err"
check "correct refuses a reversed range" 1 $?
grep -q "^lumbrel correct: The range ends before it begins\.$" "$work/err" || fail "reversed range: $(cat "$work/err")"
TZ=UTC "${lumbrel[@]}" correct "$folder/corrected.json" --from "2025-03-05 09:30" --to "2025-03-05 09:45" \
  --as lunch >/dev/null 2>&1
check "correct with an unknown --as is a usage error" 2 $?
[ "$before" = "$(md5sum <"$folder/corrected.json")" ] || fail "a refused correction changed the file"
[ "$(ls "$folder/Backups" | wc -l)" = 1 ] || fail "a refused correction kept a backup: $(ls "$folder/Backups")"

# Things that are not files: a device that never ends (under Wine, its NUL device) and a folder.
if [ "$emulated" = 1 ]; then devices=('\\.\NUL' "$work"); else devices=(/dev/zero /dev/null "$work"); fi
for device in "${devices[@]}"; do
  timeout 120 "${lumbrel[@]}" check "$device" >/dev/null 2>"$work/err"
  check "check refuses $device" 1 $? "$work/err"
done

if [ "${LUMBREL_SKIP_GIGABYTE:-}" != 1 ]; then
  head -c 1G /dev/urandom >"$work/noise.json"
  before=$(md5sum <"$work/noise.json")
  "${lumbrel[@]}" check "$work/noise.json" >/dev/null 2>"$work/err"
  check "a gigabyte of noise" 1 $?
  grep -q '^lumbrel check: .*noise.json is damaged' "$work/err" || {
    echo "FAIL: noise error: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  }
  [ "$before" = "$(md5sum <"$work/noise.json")" ] || {
    echo "FAIL: the noise file changed"
    failures=$((failures + 1))
  }
fi

[ "$failures" -eq 0 ]
