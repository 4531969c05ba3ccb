#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the project needs.
# Run as root; quick when everything is there already.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build git python3 ccache
  clang libclang-rt-14-dev                                  # libFuzzer
  clang-format                                              # the house style (scripts/format.sh)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64      # cross compiler, windres
  wine wine64                                               # runs the Windows build
  xvfb xauth xdotool x11-utils imagemagick                  # a display, clicks, screenshots
  nlohmann-json3-dev libcli11-dev libxxhash-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  hyperfine                                                 # bench/table.sh times cat and dd
  unicode-data                                              # the Unicode Character Database
  nsis unzip                                                # the installer, the zip's check
  chromium                                                  # renders the report page in its test
  libreoffice-calc-nogui                                    # opens the CSV files in their test
  fuse3 python3-fusepy                                      # a folder whose flush is slow, end to end
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != installed ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# The cross build calls x86_64-w64-mingw32-g++-posix by name (cmake/mingw-w64.cmake), so the
# system's choice of thread model for the unsuffixed names does not matter; check it is there.
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres; do
  command -v "$tool" >/dev/null || { echo "setup.sh: $tool is missing" >&2; exit 1; }
done
echo "setup.sh: all packages present"
