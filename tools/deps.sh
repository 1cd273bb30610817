#!/usr/bin/env bash
# Installs Debian packages when any is missing (through sudo -n when not root). Sourced by
# build-and-run.sh, test.sh and bench/run.sh.

# Installs the given packages that are missing.
zel_install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq && \
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# What the build and the tests need.
zel_install_deps() {
  zel_install_packages cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev \
    libbenchmark-dev python3 zlib1g-dev libssl-dev libcurl4-openssl-dev gzip unicode-data \
    tmux
}
