#!/usr/bin/env bash
# Installs what is needed, builds, and starts Kelvaro in a sandbox Wine prefix (build/run-sandbox,
# which keeps its settings between starts). Without a display it starts a virtual one, waits for
# the main window and saves a screenshot to build/kelvaro.png. Arguments go to Kelvaro.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
sandbox="$root/build/run-sandbox"
[ -d "$sandbox/prefix/dosdevices" ] || "$root/scripts/sandbox.sh" create "$sandbox" >/dev/null
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$root/build/x64/bin/kelvaro.exe" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0/scripts/wine-run.sh" --sandbox "$1" "$0/build/x64/bin/kelvaro.exe" "${@:2}" &
  pid=$!
  for i in $(seq 1 60); do
    if xdotool search --name "^Kelvaro$" >/dev/null 2>&1; then break; fi
    sleep 0.5
  done
  sleep 2
  import -window root "$0/build/kelvaro.png"
  echo "screenshot: $0/build/kelvaro.png"
  wid=$(xdotool search --name "^Kelvaro$" | head -1)
  [ -n "$wid" ] && xdotool windowclose "$wid" 2>/dev/null || true
  sleep 2; kill $pid 2>/dev/null || true
  eval "$("$0/scripts/sandbox.sh" env "$1")"; wineserver -k 2>/dev/null || true
' "$root" "$sandbox" "$@"
