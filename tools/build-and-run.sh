#!/usr/bin/env bash
# Builds the release console and starts it; arguments go to zel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
zel_install_deps
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target zel
exec "$root/build/release/zel" "$@"
