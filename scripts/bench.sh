#!/usr/bin/env bash
# Runs the benchmarks in a sandbox prefix of their own (build/x64/bench-sandbox).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
sandbox="$root/build/x64/bench-sandbox"
echo "== Log.txt: bytes written against the final size"
"$root/scripts/wine-run.sh" --sandbox "$sandbox" "$root/build/x64/bin/bench_report.exe" "${REPORT_RUNS:-4}"
for b in "$root"/bench/*/run.sh "$root"/bench/*_bench.sh; do
  [ -f "$b" ] || continue
  echo "== $(basename "$(dirname "$b")")/$(basename "$b")"
  bash "$b"
done
