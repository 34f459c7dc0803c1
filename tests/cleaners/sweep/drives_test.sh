#!/usr/bin/env bash
# The sweep over drive letters of every type: a sandbox of its own whose E: (fixed), F: (network),
# G: (CD-ROM) and H: (removable) map to fixture folders, each seeded with the same files; then
# test_sweep.exe's drive test runs in it (drives_test.cpp).
set -eu
src=$1 bin=$2/bin
sandbox=$2/sweep-drives-sandbox
rm -rf "$sandbox"
source "$src/tests/lib/discard.sh"
discard_sandbox_on_success "$sandbox"
d=$sandbox/drives
"$src/scripts/sandbox.sh" create "$sandbox" --map "e:=$d/e:hd" --map "f:=$d/f:network" \
  --map "g:=$d/g:cdrom" --map "h:=$d/h:floppy" >/dev/null
for x in e f g h; do
  mkdir -p "$d/$x/deep/a/b"
  for f in Thumbs.db deep/a/b/THUMBS.DB report.tmp report.old.tmp notes.txt; do printf 'trace' > "$d/$x/$f"; done
done
KELVARO_SWEEP_LETTERS=EFGH "$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/test_sweep.exe" \
  --gtest_filter='SweepDrives.*' --gtest_also_run_disabled_tests 2>&1 | tee "$sandbox/out.txt"
grep -q '\[  PASSED  \] 1 test' "$sandbox/out.txt" && ! grep -q SKIPPED "$sandbox/out.txt"
