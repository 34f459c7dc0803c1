#!/usr/bin/env bash
# Installs the dependencies, builds both targets and runs every test in a fresh sandbox prefix
# under a virtual display. Extra arguments go to ctest (for example -R removal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" --all
cd "$root/build/x64"
# A throw-away prefix for every test run.
if [ -d sandbox/prefix ]; then WINEPREFIX=$PWD/sandbox/prefix wineserver -k 2>/dev/null || true; fi
rm -rf sandbox
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure "$@" || status=$?
else
  ctest --output-on-failure "$@" || status=$?
fi
WINEPREFIX=$PWD/sandbox/prefix wineserver -k 2>/dev/null || true
exit $status
