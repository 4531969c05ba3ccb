#!/usr/bin/env bash
# CPU and resident memory of the real tracker under Wine with a long history.
#
#   bench/wine/wine_tracker_figures.sh [--build-dir DIR] [--spans N] [--seconds S] [--startups K]
#
# In a Wine prefix of its own and on a virtual display, starts the tracker from the windows
# preset's build, stripped of debug information as the packages ship it, K times (default 3;
# medians shown) with no history and K times with a generated history of N spans (default
# 250,000), timing each start-up up to a main window whose status says
# "Ready" (seen by a small Windows tool polling every 5 ms): from the creation of the tracker's
# process, in CPU seconds of that process (less disturbed by a busy machine), and from the launch
# of Wine. With the history, it reads the resident memory once the main window is up, starts a
# session (Start posted as a click would) and, once that start's save is on disk, samples CPU time
# and resident memory of the tracker process from /proc every half second for S seconds (default
# 60), shows the Hours report, and prints the figures. The tracker is asked to quit after each run;
# the native reference for the saves runs after the last.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
spans=250000
seconds=60
startups=3
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    --spans) spans=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --startups) startups=$2; shift ;;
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

# The program as the packages ship it: without debug information. Under Wine, the build's debug
# sections (about ten megabytes) are part of the image, and how much of them ends up resident
# changes with the layout of each build, which would swamp the figures for the history.
shipped=$work/shipped/$(basename "$tracker_exe")
mkdir -p "$(dirname "$shipped")"
x86_64-w64-mingw32-strip --strip-debug -o "$shipped" "$tracker_exe" || exit 1
tracker_exe=$shipped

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

# utime + stime in clock ticks: fields 14 and 15, counted after the name in parentheses, which
# holds spaces.
cpu_ticks() { sed 's/.*) //' "/proc/$tracker_pid/stat" | awk '{ print $12 + $13 }'; }

# Starts the tracker and waits until its main window says "Ready". Sets tracker_pid,
# startup_in_process (seconds from the process's creation), startup_cpu (CPU seconds the process
# used by then, read from /proc just after) and startup_from_launch (seconds from the launch of
# Wine, the poll of the tool included).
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
  startup_from_launch=$(printf '%.3f' "$(echo "$(date +%s.%N) - $launched" | bc)")
  startup_in_process=$(tr -d '\r\n' <"$ready")
  startup_cpu=$(cpu_ticks | awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", $1 / hz }')
}

quit_tracker() {
  click "$quit"
  for _ in $(seq 300); do
    [ -d "/proc/$tracker_pid" ] || break
    sleep 0.1
  done
  tracker_pid=""
}

# The median of the numbers given, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Starts the tracker `startups` times, quitting it after all but the last start when `keep` is
# given after the run's name; sets in_process, cpu and from_launch to the medians and shows each.
time_startups() {
  local in_list="" cpu_list="" launch_list=""
  for run in $(seq "$startups"); do
    start_tracker
    in_list+="$startup_in_process"$'\n'
    cpu_list+="$startup_cpu"$'\n'
    launch_list+="$startup_from_launch"$'\n'
    if [ "$run" -lt "$startups" ] || [ "${2:-}" != keep ]; then
      quit_tracker
    fi
  done
  in_process=$(printf '%s' "$in_list" | median)
  cpu=$(printf '%s' "$cpu_list" | median)
  from_launch=$(printf '%s' "$launch_list" | median)
  echo "start-ups $1: $(printf '%s' "$in_list" | tr '\n' ' ')s from the process's creation," \
    "$(printf '%s' "$cpu_list" | tr '\n' ' ')s of CPU, $(printf '%s' "$launch_list" | tr '\n' ' ')s from the launch" >&2
}

mkdir -p "$folder"
rm -f "$folder"/*
time_startups "with no history"
empty_in_process=$in_process
empty_cpu=$cpu
empty_from_launch=$from_launch
rm -f "$folder"/*
python3 "$root/bench/wine/generate_history.py" "$spans" "$folder/history.json" || exit 1
file_bytes=$(stat -c %s "$folder/history.json")
time_startups "with the history" keep
startup_in_process=$in_process
startup_cpu=$cpu
startup_from_launch=$from_launch

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$tracker_pid/status"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$tracker_pid/status"; }
ticks_per_second=$(getconf CLK_TCK)

sleep 1
startup_rss=$(rss_kb)
startup_peak=$(peak_kb)

# Starting a session saves at once, and the first save of a run writes every span afresh, where
# later saves copy the closed spans from the file: that one-off is timed on its own, and the
# minute of tracking begins once it is on disk.
inode_before=$(stat -c %i "$folder/history.json")
cpu_at_start=$(cpu_ticks)
click "$start_general" || { echo "could not start a session" >&2; exit 1; }
for _ in $(seq 300); do
  [ "$(stat -c %i "$folder/history.json" 2>/dev/null)" != "$inode_before" ] && break
  sleep 0.1
done
sleep 1
cpu_before=$(cpu_ticks)
max_rss=0
samples=$((seconds * 2))
# CPU ticks at every sample, for the cost of each five seconds (an autosave in most).
ticks_seen=$cpu_before
for _ in $(seq "$samples"); do
  sleep 0.5
  now=$(rss_kb)
  [ -n "$now" ] && [ "$now" -gt "$max_rss" ] && max_rss=$now
  ticks_seen+=" $(cpu_ticks)"
done
cpu_after=$(cpu_ticks)
tracking_rss=$(rss_kb)
per_five=$(echo "$ticks_seen" | awk -v hz="$ticks_per_second" '{
  for (i = 11; i <= NF; i += 10) { print ($i - $(i - 10)) * 1000 / hz }
}' | sort -n | awk '{ d[NR] = $1 } END { printf "%.0f %.0f %.0f", d[1], d[int((NR + 1) / 2)], d[NR] }')

click "$hours_view"
sleep 2
report_rss=$(rss_kb)
overall_peak=$(peak_kb)
quit_tracker
rm -f "$work/reference.json"
# The reference, run once the tracker has quit so that neither disturbs the other: the kernel's
# write of the same bytes, held in memory, to a new file in pieces of 1 MiB as the tracker writes
# (one write of the whole makes the kernel cache it in 2 MiB pages, which this virtual machine
# backs slowly), with its flush and a rename over the old one, every five seconds as autosave
# does, natively; its CPU is that of the saves alone, in all and the least, median and most of one.
reference_cpu=$work/reference_cpu.txt
python3 - "$folder/history.json" "$work/reference.json" $((seconds / 5)) >"$reference_cpu" <<'EOF'
import os, resource, sys, time
source, target, saves = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
def cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime
each = []
for _ in range(saves):
    before = cpu()
    temporary = target + ".tmp"
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    view = memoryview(data)
    for at in range(0, len(data), 1 << 20):
        os.write(fd, view[at:at + (1 << 20)])
    os.fsync(fd)
    os.close(fd)
    os.rename(temporary, target)
    each.append(cpu() - before)
    time.sleep(5)
each.sort()
print(sum(each), 1000 * each[0], 1000 * each[len(each) // 2], 1000 * each[-1])
EOF
rm -f "$work/reference.json"

awk -v spans="$spans" -v bytes="$file_bytes" -v s="$seconds" -v t0="$cpu_before" -v t1="$cpu_after" -v ta="$cpu_at_start" \
    -v hz="$ticks_per_second" -v r0="$startup_rss" -v p0="$startup_peak" -v r1="$max_rss" \
    -v r2="$tracking_rss" -v r3="$report_rss" -v p1="$overall_peak" -v e0="$empty_in_process" \
    -v e1="$empty_from_launch" -v s0="$startup_in_process" -v s1="$startup_from_launch" \
    -v c0="$empty_cpu" -v c1="$startup_cpu" \
    -v five="$per_five" -v ref="$(cat "$reference_cpu")" 'BEGIN {
  mb = bytes / 1e6
  cpu = (t1 - t0) / hz
  printf "history                 %d spans, %.1f MB\n", spans, mb
  printf "start-up to Ready       no history %.3f s, with it %.3f s: %.3f s longer (from the creation of its process)\n", e0, s0, s0 - e0
  printf "  its CPU               no history %.3f s, with it %.3f s: %.3f s more\n", c0, c1, c1 - c0
  printf "                        no history %.2f s, with it %.2f s (from the launch of Wine)\n", e1, s1
  printf "Start, its save on disk %.2f s of CPU (the first save of a run writes every span afresh)\n", (t0 - ta) / hz
  printf "CPU while tracking      %.2f s over %d s = %.2f %% of a core\n", cpu, s, 100 * cpu / s
  split(five, f, " ")
  printf "  per 5 s (a save or none) least %d ms, median %d ms, most %d ms\n", f[1], f[2], f[3]
  split(ref, r, " ")
  printf "  reference, after quit  the same bytes written, flushed and renamed every 5 s: %.2f s = %.2f %% of a core\n", r[1], 100 * r[1] / s
  printf "    per save            least %d ms, median %d ms, most %d ms\n", r[2], r[3], r[4]
  printf "RSS after start-up      %.1f MB (%.2f x the file), peak during start-up %.1f MB (%.2f x)\n", r0 / 1024, r0 * 1024 / bytes, p0 / 1024, p0 * 1024 / bytes
  printf "RSS while tracking      max %.1f MB (%.2f x), at the end %.1f MB\n", r1 / 1024, r1 * 1024 / bytes, r2 / 1024
  printf "RSS showing Hours       %.1f MB (%.2f x)\n", r3 / 1024, r3 * 1024 / bytes
  printf "peak RSS of the run     %.1f MB (%.2f x)\n", p1 / 1024, p1 * 1024 / bytes
}'
