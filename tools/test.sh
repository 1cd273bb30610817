#!/usr/bin/env bash
# Builds and runs every test: a release build, then an ASan+UBSan build, then the suites with
# the collector forced at every allocation. Every run gets a fresh HOME and APPDATA.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
zel_install_deps
jobs=$(nproc)

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" APPDATA="$home"

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
}
run_ctest() { # dir, extra ctest args...
  local dir=$1; shift
  ctest --test-dir "$root/build/$dir" -j "$jobs" --output-on-failure "$@"
}

echo "== release build and tests"
build release -DCMAKE_BUILD_TYPE=Release
run_ctest release

echo "== sanitizer build (ASan, UBSan) and tests"
build asan -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
ASAN_OPTIONS=detect_leaks=0 run_ctest asan

echo "== tests with the collector forced at every allocation"
ZEL_GC_STRESS=1 run_ctest release -E Large

echo "all test stages passed"
