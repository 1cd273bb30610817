#!/bin/sh
# Runs the script tests under this folder (or only those of the area folder given as the second
# argument, such as core/, or the one test file given, such as core/block-test.zel) with the zel
# binary given as the first argument, in a fresh HOME and APPDATA so that no test touches a real
# home. Succeeds when the runner's closing line reports no
# failure and zel exits with status 0.
set -u
zel=$(realpath "$1") || exit 1
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
cd "$(dirname "$0")" || exit 1
HOME="$home" APPDATA="$home" "$zel" run-tests.zel ${2:+"$2"} >"$home/output" 2>&1
status=$?
cat "$home/output"
tail -n 1 "$home/output" | grep -Eq '^[0-9]+ passed, 0 failed$' && [ "$status" -eq 0 ]
