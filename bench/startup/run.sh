#!/usr/bin/env bash
# Start-up and idle memory under Wine: kelvaro.exe against a minimal window program (one class,
# one 797x677 window, painted, idle) in the same warm sandbox prefix (its own,
# build/x64/bench-startup-sandbox) under a virtual display.
#
#   bench/startup/run.sh [RUNS [IDLE_MS]]     default 7 runs each, memory read after 3000 ms idle
#
# Each run starts both programs in turn, alternating which goes first; a start is timed from
# CreateProcess to the first moment the shown window has been painted and its queue is empty.
# Prints every run and the medians: start-up ratio (goal: at most 1.5) and the memory over the
# minimal program's (goal: at most 8 MB more).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi
runs=${1:-7}
idle=${2:-3000}
bin=$root/build/x64/bin
sandbox=$root/build/x64/bench-startup-sandbox
for exe in bench_startup bench_startup_window kelvaro; do
  [ -f "$bin/$exe.exe" ] || { echo "build first: ninja -C build/x64 $exe" >&2; exit 1; }
done
wine_run() { "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$@"; }
# A server left from another display would start the programs' windows on that one.
if [ -d "$sandbox/prefix" ]; then (eval "$("$root/scripts/sandbox.sh" env "$sandbox")"; wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true); fi
trap '(eval "$("$root/scripts/sandbox.sh" env "$sandbox")"; wineserver -k 2>/dev/null || true)' EXIT

# Warm: one untimed start of each (the prefix's first start of a program reads and writes more).
wine_run "$bin/bench_startup.exe" 1 0 'C:\kelvaro\bench_startup_window.exe' 'C:\kelvaro\kelvaro.exe' >/dev/null
echo "start to a shown, painted, idle window and memory after ${idle} ms idle; $(nproc) CPUs, $(wine --version)"
wine_run "$bin/bench_startup.exe" "$runs" "$idle" 'C:\kelvaro\bench_startup_window.exe' 'C:\kelvaro\kelvaro.exe' | tr -d '\r'
