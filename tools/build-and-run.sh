#!/usr/bin/env bash
# Builds the release console and starts it; arguments go to zel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
zel_install_deps
cmake -S "$root" -B "$root/build/console" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF >/dev/null
cmake --build "$root/build/console" --target zel
exec "$root/build/console/zel" "$@"
