#!/usr/bin/env bash
# Instructions per unit of work of the interpretive benchmark programs, counted by callgrind
# (repeatable whatever else the machine runs, unlike times). Each program runs at a reduced size
# in a temporary folder; the count of an empty script (start-up) is subtracted and the rest
# divided by the units of work at that size. Programs without a unit give the whole count.
#   bench/instructions.sh path/to/zel [program...]   (default: the interpretive programs)
set -euo pipefail
zel=$1
shift
programs=("$@")
[ ${#programs[@]} -eq 0 ] &&
  programs=(fib count-loop call-plain call-return loop-plain loop-break field-access nested-data)
src=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

count() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$zel" "$1" >/dev/null 2>&1
  grep -E '^(summary|totals):' "$tmp/cg.out" | head -1 | awk '{print $2}'
}

printf 'Zel []\n' >"$tmp/empty.zel"
start=$(count "$tmp/empty.zel")
for p in "${programs[@]}"; do
  # the size each program runs at, and its units of work there
  case $p in
    fib) edit='s/fib 32/fib 25/' units=242785 ;;  # calls of fib 25
    count-loop) edit='s/10000000/1000000/' units=1000000 ;;
    call-plain | call-return) edit='s/5000000/500000/' units=500000 ;;
    loop-plain | loop-break | field-access) edit='s/2000000/200000/' units=200000 ;;
    nested-data) edit='s/repeat i 100000/repeat i 10000/' units=10000 ;;
    *) edit='' units=1 ;;
  esac
  sed "$edit" "$src/programs/$p.zel" >"$tmp/$p.zel"
  echo "$p $((($(count "$tmp/$p.zel") - start) / units))"
done
