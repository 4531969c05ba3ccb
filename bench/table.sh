#!/usr/bin/env bash
# Builds the benchmarks (Release), runs them and prints one table: figure, ours, reference,
# ratio. The references run in the same run on the same bytes: Python's json.load and a plain
# cat to /dev/null (the read limit) for the load, dd with conv=fsync for the save, and the
# tracker's own load plus one encode for the companion's normalize as a whole process. Figures
# without an outside reference are held against their goal; the decade's load and save against
# the heavy year's figure times the ratio of the two files' sizes.
#
#   bench/table.sh            medians of 5 repetitions (LUMBREL_BENCH_REPETITIONS to change)
#
# Times are wall-clock medians: run it on a quiet machine.
set -euo pipefail

cd "$(dirname "$0")/.."
repetitions=${LUMBREL_BENCH_REPETITIONS:-5}
build=build/bench

for tool in cmake python3 hyperfine dd cat; do
    command -v "$tool" >/dev/null || { echo "table.sh: $tool is missing" >&2; exit 1; }
done

cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target lumbrel_bench lumbrel_write_history lumbrel >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

history="$work/history.json"
"$build/bench/lumbrel_write_history" 250000 "$history"

echo "Running the benchmarks ($repetitions repetitions)..." >&2
export LUMBREL_BENCH_DECADE=1
"$build/bench/lumbrel_bench" \
    --benchmark_filter='^(BM_Load/250000|BM_Encode/250000|BM_Save/250000|BM_Correct/250000/.*|BM_OneSecond/.*|BM_TimerTick/.*|.*OfAMonth/-1)$' \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null
# The decade's figures take a while each: one repetition of a fixed number of iterations.
"$build/bench/lumbrel_bench" --benchmark_filter='^decade' \
    --benchmark_out="$work/decade.json" --benchmark_out_format=json >/dev/null

echo "Running the references..." >&2
python3 - "$history" "$repetitions" >"$work/json_load.txt" <<'EOF'
import json, statistics, sys, time
path, runs = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(runs):
    started = time.perf_counter()
    with open(path, "rb") as f:
        json.load(f)
    times.append(time.perf_counter() - started)
print(statistics.median(times))
EOF
hyperfine -N --runs "$repetitions" --warmup 1 --export-json "$work/cat.json" "cat $history" >/dev/null 2>&1
# The companion as the user runs it: start, load, encode, print (hyperfine discards it), exit.
hyperfine -N --runs "$repetitions" --warmup 1 --export-json "$work/normalize.json" \
    "$build/companion/lumbrel normalize $history" >/dev/null 2>&1
hyperfine -N --runs "$repetitions" --warmup 1 --export-json "$work/dd.json" \
    "dd if=$history of=$work/copy.json bs=4M conv=fsync status=none" >/dev/null 2>&1

python3 - "$work" "$history" <<'EOF'
import json, os, sys

work, history = sys.argv[1], sys.argv[2]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def figures(name):
    # Median of the repetitions where there are several, else the single run; in seconds.
    found = {}
    for b in json.load(open(os.path.join(work, name)))["benchmarks"]:
        if b.get("error_occurred"):
            continue
        key = b["run_name"]
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("run_type") == "aggregate" or key not in found:
            found[key] = b["real_time"] * scale[b["time_unit"]]
    return found


ours = figures("ours.json")
ours.update(figures("decade.json"))
json_load = float(open(os.path.join(work, "json_load.txt")).read())
cat = json.load(open(os.path.join(work, "cat.json")))["results"][0]["median"]
dd = json.load(open(os.path.join(work, "dd.json")))["results"][0]["median"]
normalize = json.load(open(os.path.join(work, "normalize.json")))["results"][0]["median"]
year_bytes = os.path.getsize(history)
decade_mb = next((b.get("MB") for b in json.load(open(os.path.join(work, "decade.json")))["benchmarks"]
                  if b["run_name"].startswith("decadeLoad")), None)
size_ratio = decade_mb * 1e6 / year_bytes if decade_mb else 10.0


def shown(seconds):
    if seconds is None:
        return "-"
    for unit, factor in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= factor:
            return f"{seconds / factor:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


rows = []


def row(figure, key, reference_name, reference):
    value = ours.get(key)
    ratio = f"{value / reference:.2f}" if value is not None and reference else "-"
    rows.append((figure, shown(value), f"{reference_name} {shown(reference)}", ratio))


mb = year_bytes / 1e6
row(f"Load, 250,000 spans ({mb:.0f} MB)", "BM_Load/250000", "Python json.load", json_load)
row(f"Load, 250,000 spans ({mb:.0f} MB)", "BM_Load/250000", "cat to /dev/null", cat)
row(f"Save, 250,000 spans ({mb:.0f} MB)", "BM_Save/250000", "dd conv=fsync", dd)
ours["normalize"] = normalize
row("lumbrel normalize, 250,000 spans (process; goal 1.2)", "normalize", "load + encode",
    ours.get("BM_Load/250000", 0) + ours.get("BM_Encode/250000", 0))
# A correction of an hour at the start, the middle and the end of the history, against one save.
for where, at in (("at the start", 0), ("in the middle", 50), ("at the end", 100)):
    row(f"Correction of an hour {where}, 250,000 spans", f"BM_Correct/250000/{at}/0", "one save",
        ours.get("BM_Save/250000"))
for spans in ("10000", "250000", "2500000"):
    row(f"One second's work, {int(spans):,} spans", f"BM_OneSecond/{spans}", "goal", 20e-6)
    row(f"Timer tick, {int(spans):,} spans", f"BM_TimerTick/{spans}", "goal", 20e-6)
for name, key in (("Hours report", "hoursReportOfAMonth"), ("App Usage report", "appUsageReportOfAMonth"),
                  ("Activity report", "activityReportOfAMonth"), ("CSV export", "csvOfAMonth")):
    row(f"{name} of a month, 250,000 spans", f"{key}/-1", "goal", 2e-3)
row(f"Load, 2,500,000 spans ({decade_mb or 0:.0f} MB)", "decadeLoad/iterations:1/repeats:5",
    f"250,000 x {size_ratio:.1f}", ours.get("BM_Load/250000", 0) * size_ratio)
row(f"Save, 2,500,000 spans", "decadeSave/iterations:3",
    f"250,000 x {size_ratio:.1f}", ours.get("BM_Save/250000", 0) * size_ratio)
# The argument is the report view's number in the core's enumeration.
for name, arg in (("Hours report", 0), ("App Usage report", 1), ("Activity report", 2)):
    row(f"{name} of a month, 2,500,000 spans", f"decadeReportOfAMonth/{arg}", "goal", 2e-3)
row("CSV export of a month, 2,500,000 spans", "decadeCsvOfAMonth", "goal", 2e-3)

header = ("Figure", "Ours", "Reference", "Ratio")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(4)]
print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
EOF
