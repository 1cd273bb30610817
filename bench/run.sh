#!/usr/bin/env bash
# The benchmark suite in one command: Zel against Python 3 (/usr/bin/python3, the distribution's
# optimised build, as the anchor) and Lua 5.4 on the same programs.
# Builds the release zel (or takes $ZEL), installs what the suite needs from Debian when it is
# missing (through sudo -n when not root), then runs bench/runner.py, which prints the table.
# Arguments go to the runner (bench/run.sh --help lists them). A Zel that does not build or
# a program that fails is reported, never fatal; times never fail anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"

bench_install_deps() {
  zel_install_packages python3 lua5.4 lua-zlib hyperfine time
}

build_zel() {
  zel_install_deps &&
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$root/build/release" --target zel
}

for arg in "$@"; do
  case "$arg" in -h|--help) exec python3 -B "$root/bench/runner.py" --help;; esac
done

bench_install_deps || echo "bench: some packages could not be installed; their columns show n/a"

zel=${ZEL:-}
if [ -z "$zel" ]; then
  if build_zel; then
    zel="$root/build/release/zel"
  else
    echo "bench: the release zel did not build; the Zel column shows n/a"
  fi
fi

exec python3 -B "$root/bench/runner.py" --zel "$zel" "$@"
