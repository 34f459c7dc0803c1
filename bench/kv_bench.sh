#!/usr/bin/env bash
# kv -p 3 under Wine against GNU shred -n 3 -u natively, on identical files in the same file
# system (the benchmark's own sandbox, build/x64/bench-sandbox, drive D:).
#
#   bench/kv_bench.sh [SIZE_MB [RUNS]]      default 256 MB, best of 3 runs each
#
# Both overwrite, flush each pass, then truncate, rename and delete (shred's -u). kv's time
# includes starting it under Wine; the start-up alone (kv -h) is printed as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-256}
runs=${2:-3}
kv=$root/build/x64/bin/kv.exe
sandbox=$root/build/x64/bench-sandbox
[ -f "$kv" ] || { echo "build kv first: ninja -C build/x64 kv" >&2; exit 1; }
command -v shred >/dev/null || { echo "GNU shred (coreutils) is missing" >&2; exit 1; }

wine_run() { "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$kv" "$@"; }
now() { date +%s%N; }
wine_run -h >/dev/null   # makes the sandbox and starts the server: not part of any timing

dir=$sandbox/drives/d/kv-bench
rm -rf "$dir"
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
head -c "${size_mb}M" /dev/urandom > "$dir/source"

best() { sort -n | head -1; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }
rate() { awk -v ns="$1" -v mb="$size_mb" 'BEGIN { printf "%.0f", 3 * mb / (ns / 1e9) }'; }

startup=() kv_times=() shred_times=()
for _ in $(seq "$runs"); do
  cp "$dir/source" "$dir/kv.dat" && cp "$dir/source" "$dir/shred.dat" && sync
  t=$(now); wine_run -h >/dev/null; startup+=($(($(now) - t)))
  t=$(now); wine_run -p 3 -q 'D:\kv-bench\kv.dat'; kv_times+=($(($(now) - t)))
  t=$(now); shred -n 3 -u "$dir/shred.dat"; shred_times+=($(($(now) - t)))
  [ ! -e "$dir/kv.dat" ] && [ ! -e "$dir/shred.dat" ] || { echo "a file was not removed" >&2; exit 1; }
done
s=$(printf '%s\n' "${startup[@]}" | best)
k=$(printf '%s\n' "${kv_times[@]}" | best)
g=$(printf '%s\n' "${shred_times[@]}" | best)

echo "file: ${size_mb} MB, 3 passes, best of $runs, in $(findmnt -no SOURCE,FSTYPE -T "$dir")"
printf '%-28s %8s s  %6s MB/s\n' "kv -p 3 (Wine)" "$(seconds "$k")" "$(rate "$k")"
printf '%-28s %8s s\n' "  of which Wine start-up" "$(seconds "$s")"
printf '%-28s %8s s  %6s MB/s\n' "  kv without the start-up" "$(seconds $((k - s)))" "$(rate $((k - s)))"
printf '%-28s %8s s  %6s MB/s\n' "shred -n 3 -u (native)" "$(seconds "$g")" "$(rate "$g")"
awk -v k="$k" -v g="$g" -v s="$s" 'BEGIN { printf "ratio kv / shred: %.2f (without Wine start-up %.2f)\n", k / g, (k - s) / g }'
