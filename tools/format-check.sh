#!/usr/bin/env bash
# Checks that the C++ lines a change adds or edits follow .clang-format; lines it does not touch
# are left as they are (the tree is not reformatted wholesale). The change is everything since
# the merge base with the given revision (default: $ZEL_FORMAT_BASE, else main), the
# uncommitted edits included. Prints the corrections and fails when there are any; skips, saying
# why, outside a git checkout or when the base revision is unknown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
base=${1:-${ZEL_FORMAT_BASE:-main}}
if ! git rev-parse --verify -q "$base^{commit}" >/dev/null 2>&1; then
  echo "format check skipped: no revision $base"
  exit 0
fi
since=$(git merge-base "$base" HEAD)
corrections=$(git clang-format --diff "$since" -- '*.h' '*.cpp')
case "$corrections" in
  ""|"no modified files to format"|"clang-format did not modify any files") exit 0 ;;
esac
echo "$corrections"
echo "the lines above do not follow .clang-format (fix: git clang-format $since)"
exit 1
