#!/usr/bin/env bash
# Shows that the layers' include roots stop an include that points up a layer: each case
# compiles a one-line source including a header, with the compiler and the include directories
# a layer's library is built with, and checks that the header is found (a header of the layer
# itself or of a layer below) or is "not found" (a header of a layer above, or of a sibling).
# Usage: layer_includes_test.sh compiler layer=dir[;dir...] ...
set -euo pipefail
compiler=$1
shift
declare -A dirs
for spec in "$@"; do dirs[${spec%%=*}]=${spec#*=}; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() { # layer, header, expected: found | not-found
  local layer=$1 header=$2 expected=$3 flags=() dir got
  IFS=';' read -ra list <<<"${dirs[$layer]}"
  for dir in "${list[@]}"; do flags+=("-I$dir"); done
  printf '#include "%s"\n' "$header" >"$work/probe.cpp"
  if "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" "$work/probe.cpp" 2>"$work/errors"; then
    got=found
  elif grep -qE "$header'?: No such file or directory|'$header' file not found" "$work/errors"; then
    got=not-found
  else
    got="another error: $(head -n 3 "$work/errors")"
  fi
  if [ "$got" = "$expected" ]; then
    echo "ok   $layer includes $header: $got"
  else
    echo "FAIL $layer includes $header: expected $expected, got $got"
    failures=$((failures + 1))
  fi
}

check runtime runtime/cell.h found
check runtime platform/clock.h found
check runtime datatypes/block.h not-found
check runtime evaluator/interpreter.h not-found
check datatypes datatypes/block.h found
check datatypes services/lexer.h found
check datatypes evaluator/interpreter.h not-found
check datatypes boot/routines/routine_registry.h not-found
check evaluator datatypes/actions.h found
check evaluator boot/routines/routine_registry.h not-found
check boot evaluator/interpreter.h found
check boot startup/boot_load.h not-found
check console boot/routines/routine_registry.h found
check console view/backends/terminal/widget_tree.h not-found
check view console/terminal.h not-found
check startup console/terminal.h not-found

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every layer sees exactly its own and the lower layers' headers"
