#!/usr/bin/env bash
# No DLL from the program's folder. A portable copy unpacked into Downloads lies beside whatever
# else was saved there, so:
#  1. the DLLs that the tracker and the companion import at load time must all be KnownDLLs,
#     which Windows always takes from System32 (any other is looked for in the program's folder
#     first, before the program runs a line);
#  2. DLLs planted beside the executables under the names a program like this one might load are
#     never loaded. Wine takes its own built-in DLLs before any file, so WINEDLLOVERRIDES tells it
#     to prefer a DLL found on the search path, as Windows does.
#   dll_search_test.sh TRACKER.exe LUMBREL.exe PLANTED.dll OBJDUMP WINE-RUN
set -uo pipefail
tracker=$(realpath "$1")
lumbrel=$(realpath "$2")
planted=$(realpath "$3")
objdump=$4
wine_run=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\
# KnownDLLs), lowercased; ntdll.dll is always known.
known=$(echo " advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32 msctf
  msvcrt normaliz nsi ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi user32
  wldap32 ws2_32 " | tr -s ' \n' '  ')
for exe in "$tracker" "$lumbrel"; do
  before=$failures
  imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//')
  [ -n "$imports" ] || fail "no imports read from $exe"
  for dll in $imports; do
    case "$known" in
      *" $dll "*) ;;
      *) fail "$(basename "$exe") imports $dll.dll at load time, which is no KnownDLL" ;;
    esac
  done
  [ "$failures" -eq "$before" ] && echo "ok: $(basename "$exe") imports only KnownDLLs: $(echo $imports)"
done

# Names a download might carry: the random source the programs once imported, the DLLs they load
# while running, and DLLs that other DLLs load on their behalf. Not version.dll: Wine's own
# user32 imports it as the process starts, where Windows' user32, a KnownDLL, takes what it
# imports from System32.
planted_names="bcrypt wtsapi32 uxtheme dwmapi cryptbase winmm"
folder="$work/Downloads"
mkdir -p "$folder"
cp "$tracker" "$lumbrel" "$folder/"
for name in $planted_names; do
  cp "$planted" "$folder/$name.dll"
done
overrides=$(echo $planted_names | tr ' ' ',')
export WINEDLLOVERRIDES="$overrides=n,b"
printf '%s\n' '{"Version":1,"Tasks":null,"History":null,"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":0}' \
  >"$folder/history.json"

# The companion draws a random name for its temporary file.
(cd "$folder" && "$wine_run" "$folder/$(basename "$lumbrel")" normalize --out history.json history.json) >"$work/out" 2>&1 ||
  fail "lumbrel normalize --out: $(cat "$work/out")"

# The tracker, started where its history cannot be read and without a display: it gets past the
# single-instance mutex and the load, and its error box, which cannot be shown, ends it.
local_app="$work/Local"
mkdir -p "$local_app/Mirt/Orvane Lumbrel/history.json"
(cd "$folder" && env -u DISPLAY LOCALAPPDATA="Z:${local_app//\//\\}" timeout 120 "$wine_run" "$folder/$(basename "$tracker")") \
  >"$work/tracker" 2>&1

loaded=$(cd "$folder" && ls *.loaded 2>/dev/null)
[ -z "$loaded" ] || fail "planted DLLs were loaded: $loaded"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "no planted DLL was loaded (tried: $planted_names)"
