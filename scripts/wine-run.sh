#!/usr/bin/env bash
# Runs a Windows program of the build inside the sandbox prefix (ctest's cross-compiling emulator).
#
#   scripts/wine-run.sh --sandbox DIR PROGRAM.exe [ARGS...]
#
# The sandbox is created on first use. The program and the other .exe files beside it (kv.exe,
# kelvaro.exe) are copied to C:\kelvaro\ inside the prefix and run from there, so that everything
# the program writes beside itself stays in the prefix. One wineserver is kept alive between
# programs (each cold start costs seconds).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

[ "${1:-}" = "--sandbox" ] || { echo "usage: wine-run.sh --sandbox DIR PROGRAM.exe [ARGS...]" >&2; exit 2; }
sandbox=$2; shift 2
program=$1; shift

mkdir -p "$sandbox"
sandbox=$(realpath "$sandbox")
(
  flock 9
  if [ ! -d "$sandbox/prefix/dosdevices" ]; then
    "$here/sandbox.sh" create "$sandbox" --map "d:=$sandbox/drives/d" >/dev/null
  fi
) 9>"$sandbox.lock"
"$here/sandbox.sh" check "$sandbox" || { echo "wine-run: the sandbox can see the host; refusing to run" >&2; exit 3; }
eval "$("$here/sandbox.sh" env "$sandbox")"

dest="$WINEPREFIX/drive_c/kelvaro"
mkdir -p "$dest"
bindir=$(dirname "$(realpath "$program")")
(
  flock 9
  for f in "$bindir"/*.exe; do cp -u "$f" "$dest/"; done
  # The help file, so that F1 and "?" find it beside the program.
  if [ -f "$bindir/Kelvaro.chm" ]; then cp -u "$bindir/Kelvaro.chm" "$dest/"; fi
) 9>"$sandbox.copy.lock"

# Start the server and Wine's own background programs with descriptors of their own: one that
# inherits the caller's pipe keeps ctest waiting for it long after the test has ended.
wine=/usr/lib/wine/wine64; [ -x "$wine" ] || wine=$(command -v wine64)
wineserver -p30 </dev/null >/dev/null 2>&1 || true
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$dest"
exec "$wine" "C:\\kelvaro\\$(basename "$program")" "$@"
