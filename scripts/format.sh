#!/usr/bin/env bash
# The house style (.clang-format) over every C and C++ file that git tracks, except generated ones.
#   scripts/format.sh           formats them in place
#   scripts/format.sh --check   changes nothing; lists each file that differs and exits 1 if any
set -uo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' | grep -v -e '^ledger/text/unicode_tables')
if [ "${1:-}" = --check ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "format.sh: $f is not in the house style (run scripts/format.sh)"
      bad=1
    fi
  done
  [ "$bad" = 0 ] && echo "format.sh: ${#files[@]} files in the house style"
  exit "$bad"
fi
clang-format --style=file -i "${files[@]}"
