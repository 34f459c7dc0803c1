#!/usr/bin/env bash
# The whole-drive sweep under Wine: an Analyze run of Kelvaro's sweep (the five sweep options,
# one walk of the drive with a name test per option per file) against the floor, a minimal
# FindFirstFileExA walk of the same drive, in the same sandbox prefix (drive S:, a folder of
# its own holding only the tree).
#
#   bench/sweep/run.sh [FILES [RUNS]]     default 200000 files, best of 3 runs each
#
# The tree: 20 x 10 x 10 folders five levels deep, FILES empty files shared out among the 2000
# leaves; one file in a hundred has a name the sweep takes (Thumbs.db, *.tmp, *.bak, *.chk), so
# the Analyze run also counts and logs some. Times are taken inside each program, so Wine's
# start-up is in neither; the walker alone is shown between the two. Goal: at most 1.3 times the
# floor. On a shared machine single walks vary by a third: compare best-of figures only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
files=${1:-200000}
runs=${2:-3}
bin=$root/build/x64/bin
sandbox=$root/build/x64/bench-sweep-sandbox
for exe in bench_sweep bench_sweep_floor; do
  [ -f "$bin/$exe.exe" ] || { echo "build first: ninja -C build/x64 $exe" >&2; exit 1; }
done
drive=$sandbox/drives/s
if [ ! -d "$sandbox/prefix/dosdevices" ]; then
  "$root/scripts/sandbox.sh" create "$sandbox" --map "s:=$drive" >/dev/null
fi
wine_run() { "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$@"; }

marker=$sandbox/sweep-tree.files
if [ "$(cat "$marker" 2>/dev/null)" != "$files" ]; then
  rm -rf "${drive:?}" && mkdir -p "$drive"
  per=$(( (files + 1999) / 2000 )) made=0 leaves=0 taken=(Thumbs.db '~DF%d.TMP' 'old%d.bak' 'FILE%04d.CHK')
  for a in $(seq -w 1 20); do
    for b in $(seq -w 1 10); do
      for c in $(seq -w 1 10); do
        leaf="$drive/d$a/e$b/f$c/g/h"
        mkdir -p "$leaf"
        n=$(( files - made < per ? files - made : per ))
        [ "$n" -gt 0 ] || continue
        seq -f "$leaf/file%g.dat" 1 "$n" | xargs touch
        # One name in a hundred is taken, with a kilobyte in it.
        for i in $(seq 100 100 "$n"); do
          # shellcheck disable=SC2059
          name=$(printf "${taken[$(( (leaves + i / 100) % 4 ))]}" "$i")
          mv "$leaf/file$i.dat" "$leaf/$name"
          head -c 1024 /dev/zero > "$leaf/$name"
        done
        made=$(( made + n )) leaves=$(( leaves + 1 ))
      done
    done
  done
  echo "$files" > "$marker"
fi

wine_run "$bin/bench_sweep_floor.exe" 'S:\' >/dev/null 2>&1 || true   # starts the server: no timing
best() { sort -n | head -1; }
floor=() kelvaro=() walker=()
for r in $(seq "$runs"); do
  for which in $( [ $((r % 2)) = 1 ] && echo "floor walker kelvaro" || echo "kelvaro walker floor"); do
    if [ "$which" = floor ]; then
      read -r t n < <(wine_run "$bin/bench_sweep_floor.exe" 'S:\' | tr -d '\r')
      floor+=("$t")
    elif [ "$which" = walker ]; then
      read -r t _ < <(wine_run "$bin/bench_sweep.exe" 'S:\' --walk | tr -d '\r')
      walker+=("$t")
    else
      read -r t lines mb < <(wine_run "$bin/bench_sweep.exe" 'S:\' | tr -d '\r')
      kelvaro+=("$t")
    fi
  done
done
f=$(printf '%s\n' "${floor[@]}" | best)
k=$(printf '%s\n' "${kelvaro[@]}" | best)
w=$(printf '%s\n' "${walker[@]}" | best)
echo "drive: $n files in 2000 folders five levels deep, best of $runs, on $(findmnt -no FSTYPE -T "$drive") through Wine's S:"
awk -v t="$f" -v n="$n" 'BEGIN { printf "%-52s %7.2f s  %6.1f us/file\n", "floor (FindFirstFileExA walk)", t, t * 1e6 / n }'
awk -v t="$w" -v n="$n" 'BEGIN { printf "%-52s %7.2f s  %6.1f us/file\n", "  Kelvaro walker alone (callbacks do nothing)", t, t * 1e6 / n }'
awk -v t="$k" -v n="$n" 'BEGIN { printf "%-52s %7.2f s  %6.1f us/file\n", "Kelvaro (Analyze sweep, five options)", t, t * 1e6 / n }'
echo "  the Analyze run logged $lines lines and found $mb MB"
awk -v k="$k" -v f="$f" 'BEGIN { printf "ratio Kelvaro / floor: %.2f (goal: at most 1.30)\n", k / f }'
