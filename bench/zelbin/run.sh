#!/bin/sh
# Zelbin beside Python's pickle and marshal: the same nested records (40000 by default, a few
# MB) saved and loaded by each. Usage: bench/zelbin/run.sh [path/to/zel] [records]
# Builds the release zel when no path is given. Never fails on a time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
zel=${1:-}
count=${2:-40000}
if [ -z "$zel" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build/release" --target zel >/dev/null
  zel="$root/build/release/zel"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" APPDATA="$home" "$zel" "$here/serialise.zel" "$count"
/usr/bin/python3 "$here/serialise.py" "$count"
