#!/usr/bin/env bash
# CPU and resident memory of the real tracker under Wine with a long history.
#
#   bench/wine/wine_tracker_figures.sh [--build-dir DIR] [--spans N] [--seconds S]
#
# In a Wine prefix of its own and on a virtual display, starts the tracker from the windows
# preset's build with no history and then with a generated history of N spans (default 250,000),
# timing each start-up: from the creation of the tracker's process to a main window whose status
# says "Ready" (read by a small Windows tool polling every 5 ms), and from the launch of Wine to
# the same moment. With the history, it reads the resident memory once the main window is up,
# starts a session (Start posted as a click would), samples CPU time and resident memory of the
# tracker process from /proc every half second for S seconds (default 60), shows the Hours
# report, and prints the figures. The tracker is asked to quit after each run.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
spans=250000
seconds=60
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    --spans) spans=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done

tracker_exe="$build/shell/Orvane Lumbrel by Mirt.exe"
if [ ! -f "$tracker_exe" ]; then
  echo "$tracker_exe is missing; build the windows preset's tracker first" >&2
  exit 1
fi
source "$root/scripts/wine_prefix.sh"
wine=$lumbrel_wine
export WINEPREFIX=$build/figures-wineprefix
wine_environment
work=$build/figures
mkdir -p "$work"

# The tool that clicks: WM_COMMAND posted to the main window.
poster=$work/post_command.exe
if [ ! "$poster" -nt "$root/bench/wine/post_command.cpp" ]; then
  x86_64-w64-mingw32-g++ -O2 -static -o "$poster" "$root/bench/wine/post_command.cpp" || exit 1
fi
click() { timeout 90 "$wine" "$poster" "$1"; }
start_general=100
hours_view=104
quit=116

source "$root/scripts/virtual_display.sh"
tracker_pid=""
cleanup() {
  [ -n "$tracker_pid" ] && click "$quit"
  stop_display_for_wine
}
trap cleanup EXIT
start_display_for_wine

boot_wine_prefix --unmanaged

folder="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Mirt/Orvane Lumbrel"

# The tracker's own process (not the launcher) of this prefix, once it is there.
tracker_process() {
  local pid
  # The launcher (comm wine or wine64) and the program itself both name it; only the program's
  # process carries the tracker's memory. The prefix tells this run's tracker from others'.
  for pid in $(pgrep -u "$(id -u)" -f 'Orvane Lumbrel by Mirt.exe'); do
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      wine|wine64|wine-preloader|wine64-preloader) continue ;;
    esac
    if grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Starts the tracker and waits until its main window says "Ready". Sets tracker_pid,
# startup_in_process (seconds from the process's creation) and startup_from_launch (seconds
# from the launch of Wine, the poll of the tool included).
start_tracker() {
  local ready=$work/ready.txt
  rm -f "$ready"
  # The tool polls before the tracker starts, so it sees the first moment the window is ready.
  timeout 90 "$wine" "$poster" ready >"$ready" &
  local poller=$!
  for _ in $(seq 100); do
    pgrep -u "$(id -u)" -f 'post_command.exe ready' >/dev/null && break
    sleep 0.1
  done
  sleep 0.5
  local launched
  launched=$(date +%s.%N)
  "$wine" "$tracker_exe" &
  tracker_pid=""
  for _ in $(seq 600); do
    tracker_pid=$(tracker_process) && break
    sleep 0.1
  done
  if [ -z "$tracker_pid" ]; then
    echo "the tracker's process did not appear" >&2
    exit 1
  fi
  wait "$poller" || { echo "the tracker's window did not say Ready" >&2; exit 1; }
  startup_from_launch=$(echo "$(date +%s.%N) - $launched" | bc)
  startup_in_process=$(tr -d '\r\n' <"$ready")
}

quit_tracker() {
  click "$quit"
  for _ in $(seq 300); do
    [ -d "/proc/$tracker_pid" ] || break
    sleep 0.1
  done
  tracker_pid=""
}

mkdir -p "$folder"
rm -f "$folder"/*
start_tracker
empty_in_process=$startup_in_process
empty_from_launch=$startup_from_launch
quit_tracker

rm -f "$folder"/*
python3 "$root/bench/wine/generate_history.py" "$spans" "$folder/history.json" || exit 1
file_bytes=$(stat -c %s "$folder/history.json")
start_tracker

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$tracker_pid/status"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$tracker_pid/status"; }
# utime + stime in clock ticks: fields 14 and 15, counted after the name in parentheses, which
# holds spaces.
cpu_ticks() { sed 's/.*) //' "/proc/$tracker_pid/stat" | awk '{ print $12 + $13 }'; }
ticks_per_second=$(getconf CLK_TCK)

sleep 1
startup_rss=$(rss_kb)
startup_peak=$(peak_kb)

click "$start_general" || { echo "could not start a session" >&2; exit 1; }
# The reference in the same minute: the kernel's write of the same bytes to a new file with its
# flush and a rename over the old one, every five seconds as autosave does, natively (dd reads
# the bytes from the page cache as well). Its CPU is that of the whole loop's processes.
reference_cpu=$work/reference_cpu.txt
/usr/bin/time -o "$reference_cpu" -f "%U %S" bash -c '
  for _ in $(seq "$1"); do
    dd if="$2" of="$3.tmp" bs=4M conv=fsync status=none
    mv -f "$3.tmp" "$3"
    sleep 5
  done' reference $((seconds / 5)) "$folder/history.json" "$work/reference.json" &
reference_loop=$!
cpu_before=$(cpu_ticks)
max_rss=0
samples=$((seconds * 2))
# CPU ticks at every sample, for the cost of each five seconds (one autosave in each).
ticks_seen=$cpu_before
for _ in $(seq "$samples"); do
  sleep 0.5
  now=$(rss_kb)
  [ -n "$now" ] && [ "$now" -gt "$max_rss" ] && max_rss=$now
  ticks_seen+=" $(cpu_ticks)"
done
cpu_after=$(cpu_ticks)
tracking_rss=$(rss_kb)
wait "$reference_loop"
per_five=$(echo "$ticks_seen" | awk -v hz="$ticks_per_second" '{
  for (i = 11; i <= NF; i += 10) { print ($i - $(i - 10)) * 1000 / hz }
}' | sort -n | awk '{ d[NR] = $1 } END { printf "%.0f %.0f %.0f", d[1], d[int((NR + 1) / 2)], d[NR] }')

click "$hours_view"
sleep 2
report_rss=$(rss_kb)
overall_peak=$(peak_kb)

awk -v spans="$spans" -v bytes="$file_bytes" -v s="$seconds" -v t0="$cpu_before" -v t1="$cpu_after" \
    -v hz="$ticks_per_second" -v r0="$startup_rss" -v p0="$startup_peak" -v r1="$max_rss" \
    -v r2="$tracking_rss" -v r3="$report_rss" -v p1="$overall_peak" -v e0="$empty_in_process" \
    -v e1="$empty_from_launch" -v s0="$startup_in_process" -v s1="$startup_from_launch" \
    -v five="$per_five" -v ref="$(cat "$reference_cpu")" 'BEGIN {
  mb = bytes / 1e6
  cpu = (t1 - t0) / hz
  printf "history                 %d spans, %.1f MB\n", spans, mb
  printf "start-up to Ready       no history %.3f s, with it %.3f s: %.3f s longer (from the creation of its process)\n", e0, s0, s0 - e0
  printf "                        no history %.2f s, with it %.2f s (from the launch of Wine)\n", e1, s1
  printf "CPU while tracking      %.2f s over %d s = %.2f %% of a core\n", cpu, s, 100 * cpu / s
  split(five, f, " ")
  printf "  per 5 s (one save)    least %d ms, median %d ms, most %d ms\n", f[1], f[2], f[3]
  split(ref, r, " ")
  printf "  reference             dd conv=fsync and mv of the same bytes every 5 s: %.2f s = %.2f %% of a core\n", r[1] + r[2], 100 * (r[1] + r[2]) / s
  printf "RSS after start-up      %.1f MB (%.2f x the file), peak during start-up %.1f MB (%.2f x)\n", r0 / 1024, r0 * 1024 / bytes, p0 / 1024, p0 * 1024 / bytes
  printf "RSS while tracking      max %.1f MB (%.2f x), at the end %.1f MB\n", r1 / 1024, r1 * 1024 / bytes, r2 / 1024
  printf "RSS showing Hours       %.1f MB (%.2f x)\n", r3 / 1024, r3 * 1024 / bytes
  printf "peak RSS of the run     %.1f MB (%.2f x)\n", p1 / 1024, p1 * 1024 / bytes
}'
