#!/usr/bin/env bash
# F1 in the real window opens Kelvaro.chm from the program's folder in the HTML Help viewer: a
# window titled "Kelvaro Help" (the title of the help file's window) appears. Needs a display.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" help-window-sandbox --display
mkdir -p "$WINEPREFIX/drive_c/kelvaro"
cp "$build/Kelvaro.chm" "$WINEPREFIX/drive_c/kelvaro/"

kelvaro_start "$sandbox" "$build/bin/kelvaro.exe"
kelvaro_window || exit 1
check "no help window before F1" '! kelvaro_find_window "Kelvaro Help" 1'
for attempt in 1 2 3; do # the display may give the focus late: type the key again until it arrives
  xdotool windowfocus "$KELVARO_WID" 2>/dev/null; kelvaro_wait_focus 5
  xdotool key F1
  kelvaro_find_window "Kelvaro Help" 8 && break
done
check "F1 opens the help window" '[ -n "$WID_FOUND" ]'
[ -n "$WID_FOUND" ] && xdotool windowclose "$WID_FOUND" 2>/dev/null
kelvaro_stop
wineserver -k 2>/dev/null || true
e2e_result "help window"
