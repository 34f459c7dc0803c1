#!/usr/bin/env bash
# The long run of the damaged-input tests (tests/hardening/fuzz): plugin and settings files made
# from a seed, run through the real engine inside the build's sandbox. ctest runs a short one.
#
#   scripts/fuzz.sh [PLUGINS [SETTINGS [SEED]]]     defaults: 10000 10000 20261215
#
# Prints the figures of both runs (inputs, seed, time, slowest input). A failing input is named
# with its seed and index, so that the same input can be made again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plugins=${1:-10000} settings=${2:-10000} seed=${3:-20261215}
build=$root/build/x64
[ -f "$build/bin/test_fuzz.exe" ] || ninja -C "$build" test_fuzz >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
KELVARO_FUZZ_PLUGINS=$plugins KELVARO_FUZZ_SETTINGS=$settings KELVARO_FUZZ_SEED=$seed \
  "$root/scripts/wine-run.sh" --sandbox "$build/sandbox" "$build/bin/test_fuzz.exe" \
  --gtest_filter='PluginInputs.*:SettingsInputs.*' --gtest_brief=1 >"$log" 2>&1 || status=$?
grep -E '^(FIGURES|HANG)|Failure|FAILED|Unhandled' "$log" || true
[ $status -eq 0 ] && echo "fuzz: passed" || echo "fuzz: FAILED ($status); full output kept in ${log}.kept" && cp "$log" "${log}.kept"
exit $status
