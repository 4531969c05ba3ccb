#!/usr/bin/env bash
# The packages of the Windows build: builds the package target (the installer and the portable
# zip), checks the zip's listing, and runs install_tests.exe under Wine on a virtual display in a
# prefix of its own, where it installs, runs, upgrades and uninstalls the real setup.exe.
#
#   tests/install/run.sh [--no-build] [--build-dir DIR] [GTEST_ARGS...]
#
# Exits non-zero when anything fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
do_build=1
gtest_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) do_build=0 ;;
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    *) gtest_args+=("$1") ;;
  esac
  shift
done

start_time=$SECONDS
tests_timeout=600      # seconds for the whole test program; a hung step must not hang the run
source "$root/scripts/wine_prefix.sh"
wine=$lumbrel_wine
export WINEPREFIX=$build/install-wineprefix
# No menu entries on the host for the shortcuts the installer makes inside the prefix.
wine_environment "winemenubuilder.exe=d"

if [ "$do_build" = 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset windows >/dev/null || exit 1
  fi
  cmake --build "$build" -j 2 --target package install_tests || exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/OrvaneLumbrel-$version-setup.exe
zip=$build/OrvaneLumbrel-$version-portable.zip
tests_exe=$build/tests/install/install_tests.exe
for file in "$setup" "$zip" "$tests_exe"; do
  if [ ! -f "$file" ]; then
    echo "run.sh: $file is missing; build the package and install_tests targets first" >&2
    exit 1
  fi
done

rc=0
# The portable zip: the two programs in one folder named after the package, nothing else.
expected="OrvaneLumbrel-$version-portable/Orvane Lumbrel by Mirt.exe
OrvaneLumbrel-$version-portable/lumbrel.exe"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
if [ "$listing" = "$(LC_ALL=C sort <<<"$expected")" ]; then
  echo "zip listing: ok"
else
  printf 'run.sh: the zip holds\n%s\nexpected\n%s\n' "$listing" "$expected" >&2
  rc=1
fi
# Its programs are the ones the installer installs: the same bytes in both packages.
unpacked=$(mktemp -d)
unzip -q "$zip" -d "$unpacked"
for exe in "Orvane Lumbrel by Mirt.exe" lumbrel.exe; do
  if ! cmp -s "$unpacked/OrvaneLumbrel-$version-portable/$exe" "$build/_CPack_Packages/win64/NSIS/OrvaneLumbrel-$version-setup/$exe"; then
    echo "run.sh: $exe differs between the zip and the installer" >&2
    rc=1
  fi
done
rm -rf "$unpacked"

source "$root/scripts/virtual_display.sh"
cleanup() {
  stop_display_for_wine
}
trap cleanup EXIT
start_display_for_wine
echo "run.sh: display $DISPLAY, prefix $WINEPREFIX"
boot_wine_prefix

log=$build/install.log
LUMBREL_SETUP=$setup timeout -k 10 "$tests_timeout" "$wine" "$tests_exe" --gtest_color=no "${gtest_args[@]}" 2>&1 | tee "$log"
tests_rc=${PIPESTATUS[0]}
[ "$tests_rc" = 124 ] && echo "run.sh: the tests did not finish within $tests_timeout s" >&2
[ "$tests_rc" = 0 ] || rc=$tests_rc

echo
echo "=== install summary"
grep -E '^\[(==========|  PASSED  |  FAILED  )\]' "$log" | grep -v ' Running ' || echo "no gtest summary"
echo "wall time: $((SECONDS - start_time)) s"
exit "$rc"
