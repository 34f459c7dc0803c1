#!/usr/bin/env bash
# The DLLs that cmake/delayload lists load at their first call, not at start: no program of the
# release imports them the usual way (a function missing from a .def would bring its DLL back),
# and each still names them for its delay-load thunks.
#   imports_test.sh SOURCE_DIR BUILD_DIR OBJDUMP
set -euo pipefail
src=$1 build=$2 objdump=$3
failed=0
for exe in kelvaro kelvaro-cli; do
  file=$build/bin/$exe.exe
  imported=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$imported" ] || { echo "$exe: no import table read" >&2; exit 1; }
  for def in "$src"/cmake/delayload/*.def; do
    dll=$(sed -n 's/^LIBRARY\s\+//p' "$def" | tr 'A-Z' 'a-z' | tr -d '\r')
    if grep -qx "$dll" <<<"$imported"; then
      echo "$exe imports $dll at start: a function it calls is missing from $(basename "$def")" >&2
      failed=1
    fi
  done
done
# The thunks name their DLLs: the one that every build calls at some point is there.
grep -qi 'comdlg32\.dll' "$build/bin/kelvaro.exe" || { echo "kelvaro.exe names no comdlg32.dll" >&2; failed=1; }
exit $failed
