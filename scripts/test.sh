#!/usr/bin/env bash
# Everything, on a fresh Debian 12 machine as root: packages, the native build with its tests
# under AddressSanitizer and UBSan, the Windows build with its tests under Wine, a short fuzzing
# run, a short benchmark run, the end-to-end tests and the installer's test. Exits non-zero when
# any stage fails.
set -uo pipefail

cd "$(dirname "$0")/.."
root=$PWD
# Compiler-cache entries hold paths relative to the clone, so clones in other folders share them.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
source scripts/virtual_display.sh
jobs=2
fuzz_seconds=${LUMBREL_FUZZ_SECONDS:-60}   # shared by all fuzz targets
summaries=()
timings=()
failed=()

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo
  echo "=== $name"
  if "$@"; then
    timings+=("$(printf '%-10s %4d s' "$name" $((SECONDS - start)))")
  else
    timings+=("$(printf '%-10s %4d s  FAILED' "$name" $((SECONDS - start)))")
    failed+=("$name")
  fi
}

# Configures, builds and runs ctest for a preset, keeping ctest's closing lines for the end.
preset_with_tests() {
  local preset=$1
  cmake --preset "$preset" >/dev/null || return 1
  cmake --build --preset "$preset" -j "$jobs" || return 1
  local log="build/$preset/ctest.log"
  ctest --preset "$preset" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  summaries+=("[$preset]" "$(grep -E '^[0-9]+% tests passed' "$log" || echo "no ctest summary")")
  return "$rc"
}

native() { preset_with_tests native; }

# Windows tests that open real windows need an X display; without one, a virtual one serves.
windows() {
  local rc started=""
  if [ -z "${DISPLAY:-}" ]; then
    start_virtual_display
    started=1
  fi
  preset_with_tests windows
  rc=$?
  # Wine's background processes must end before their display goes away.
  WINEPREFIX="$root/build/windows/wineprefix" wineserver -w 2>/dev/null || true
  [ -n "$started" ] && stop_virtual_display
  return "$rc"
}

fuzz() {
  cmake --preset fuzz >/dev/null || return 1
  cmake --build --preset fuzz -j "$jobs" || return 1
  local targets=()
  for exe in build/fuzz/fuzz/*_fuzz; do
    [ -x "$exe" ] && targets+=("$exe")
  done
  if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets were built" >&2
    return 1
  fi
  local each=$((fuzz_seconds / ${#targets[@]}))
  [ "$each" -ge 1 ] || each=1
  mkdir -p build/fuzz/artifacts
  for exe in "${targets[@]}"; do
    local name seeds corpus
    name=$(basename "$exe")
    seeds="fuzz/corpus/$name"
    corpus="build/fuzz/corpus/$name"   # grows here, never in the source tree
    mkdir -p "$corpus" "$seeds"
    echo "--- $name, $each s"
    "$exe" -max_total_time="$each" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$corpus" "$seeds" 2>&1 | tail -n 12
    [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  done
}

bench() {
  cmake --preset bench >/dev/null || return 1
  cmake --build --preset bench -j "$jobs" || return 1
  # Only that they run: the numbers of a run this short mean nothing.
  build/bench/bench/lumbrel_bench --benchmark_min_time=0.01
}

# End-to-end tests: the real tracker under Wine and Xvfb.
e2e() {
  bash tests/e2e/run.sh
}

# The installer and the portable zip: built, installed, run, upgraded and removed under Wine.
packages() {
  bash tests/install/run.sh
}

total_start=$SECONDS
stage setup bash scripts/setup.sh
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: setup failed" >&2
  exit 1
fi
stage native native
stage windows windows
stage fuzz fuzz
stage bench bench
stage e2e e2e
stage install packages

echo
echo "=== stage times"
printf '%s\n' "${timings[@]}"
printf '%-10s %4d s\n' total $((SECONDS - total_start))
echo
echo "=== tests"
printf '%s\n' "${summaries[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
