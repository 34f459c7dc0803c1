#!/usr/bin/env bash
# Removing a tree of small files under Wine: Kelvaro's directory step of the shredder list (a
# cleanup run with the tree in DirectoriesToErase: walk with RecurseDir, RemoveFile and two log
# lines per file, then RemoveDirectoryTree) against the floor, a minimal FindFirstFileExA +
# DeleteFileA + RemoveDirectoryA loop, on identical trees in the same sandbox prefix (drive D:).
#
#   bench/removal/run.sh [FILES[,FILES...] [RUNS]]   default 20000 and 100000 files of 1 KiB,
#                                                    best of 3 runs each
#
# Times are taken inside each program, so Wine's start-up is in neither. Two more runs (first
# size only) show where the time goes: Kelvaro's step with its phases timed apart, and the cost
# of each call made per file. The last lines give the ratio for every size, and the time per file: the goal
# is at most 1.3 and the same time per file at every size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sizes=${1:-20000,100000}
runs=${2:-3}
bin=$root/build/x64/bin
sandbox=$root/build/x64/bench-sandbox
for exe in bench_removal bench_removal_floor; do
  [ -f "$bin/$exe.exe" ] || { echo "build first: ninja -C build/x64 $exe" >&2; exit 1; }
done
if [ ! -d "$sandbox/prefix/dosdevices" ]; then
  "$root/scripts/sandbox.sh" create "$sandbox" --map "d:=$sandbox/drives/d" >/dev/null
fi
wine_run() { "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$@"; }

dir=$sandbox/drives/d/removal-bench
trap 'rm -rf "$dir"' EXIT
wine_run "$bin/bench_removal_floor.exe" >/dev/null 2>&1 || true   # starts the server: no timing
summary=()

# One size: FILES files.
bench_size() {
  local files=$1
  # The tree: 20 folders of 10 folders of files, FILES files in all, each 1 KiB of random bytes.
  rm -rf "$dir"
  mkdir -p "$dir/template"
  per=$(( (files + 199) / 200 )) made=0
  for a in $(seq -w 1 20); do
    for b in $(seq -w 1 10); do
      n=$(( files - made < per ? files - made : per ))
      [ "$n" -gt 0 ] || continue
      mkdir -p "$dir/template/dir$a/sub$b"
      head -c $(( n * 1024 )) /dev/urandom | split -b 1024 -a 4 - "$dir/template/dir$a/sub$b/file"
      made=$(( made + n ))
    done
  done
  fresh() { rm -rf "${dir:?}/$1"; cp -a "$dir/template" "$dir/$1"; sync; }

  best() { sort -n | head -1; }
  floor=() kelvaro=()
  for r in $(seq "$runs"); do
    fresh floor
    fresh kelvaro
    # Alternate the order, so that neither always runs on the colder cache.
    for which in $( [ $((r % 2)) = 1 ] && echo "floor kelvaro" || echo "kelvaro floor"); do
      if [ "$which" = floor ]; then
        read -r t n state < <(wine_run "$bin/bench_removal_floor.exe" 'D:\removal-bench\floor' | tr -d '\r')
        floor+=("$t")
      else
        read -r t n state lines < <(wine_run "$bin/bench_removal.exe" 'D:\removal-bench\kelvaro' | tr -d '\r')
        kelvaro+=("$t")
      fi
      [ "$n" = "$files" ] && [ "$state" = gone ] || { echo "$which: $n files removed, tree $state" >&2; exit 1; }
    done
  done
  f=$(printf '%s\n' "${floor[@]}" | best)
  k=$(printf '%s\n' "${kelvaro[@]}" | best)

  # Where the time goes, for the first size only (the per-file costs do not change with it).
  phases='' calls=''
  if [ ${#summary[@]} = 0 ]; then
    fresh phases
    phases=$(wine_run "$bin/bench_removal.exe" 'D:\removal-bench\phases' --phases 2>&1 >/dev/null | tr -d '\r')
    fresh calls
    calls=$(wine_run "$bin/bench_removal.exe" 'D:\removal-bench\calls' --calls 2>&1 >/dev/null | tr -d '\r')
  fi

  echo "tree: $files files of 1 KiB in 200 folders, best of $runs, on $(findmnt -no FSTYPE -T "$dir") through Wine's D:"
  awk -v t="$f" -v n="$files" 'BEGIN { printf "%-52s %7.2f s  %6.0f us/file\n", "floor (FindFirstFileExA + DeleteFileA + RemoveDirectoryA)", t, t * 1e6 / n }'
  awk -v t="$k" -v n="$files" 'BEGIN { printf "%-52s %7.2f s  %6.0f us/file\n", "Kelvaro (shredder list: walk, RemoveFile, 2 lines)", t, t * 1e6 / n }'
  if [ -n "$phases" ]; then
    echo "  phases of Kelvaro's step: $phases"
    echo "  cost of each call per file:"
    echo "$calls"
  fi
  summary+=("$(awk -v k="$k" -v f="$f" -v n="$files" 'BEGIN { printf "%7d files: floor %4.0f us/file, Kelvaro %4.0f us/file, ratio Kelvaro / floor %.2f", n, f * 1e6 / n, k * 1e6 / n, k / f }')")
  rm -rf "${dir:?}"/*
}

for files in ${sizes//,/ }; do
  bench_size "$files"
  echo
done
printf '%s\n' "${summary[@]}"
