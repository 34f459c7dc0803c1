#!/usr/bin/env bash
# End to end: the real kelvaro.exe driven by keys and clicks as a user drives it (under the
# virtual display, in a sandbox of its own).
# 1. A page switch leaves no focus on the page that was left: a letter typed then never hangs the
#    window, and Enter never runs a button of the hidden page.
# 2. Ctrl+Tab walks the six pages; the navigation bar answers the arrow keys.
# 3. Delete removes the selected shredder entry; the arrows select radio buttons; focus comes back
#    to Add after the file dialog.
# 4. Cancel and Escape stop a run within one file; the status window stands over the main window.
# 5. A second start hands over to the running copy and ends (with /clean the running copy cleans).
# 6. Without any input, while another program reads the window's texts from the moment it is
#    shown (as a screen reader does), every page has its controls' windows within a second.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" e2e-window-sandbox --display
ini=$options_ini

seed() { # every cleaner off; the files listed in $@, the folder C:\e2e\many
  mkdir -p "$c/windows"
  kelvaro_options "$ini"
  kelvaro_list "$ini" FilesToErase "$@"
  kelvaro_list "$ini" DirectoriesToErase 'C:\e2e\many'
}
# ini_value KEY [SECTION]: a value of the options file (section Settings by default).
ini_value() {
  sed -e 's/\r$//' "$ini" | awk -v s="[${2:-Settings}]" -v k="$1" -F= \
    '/^\[/ { in_s = ($0 == s) } in_s && $1 == k { print substr($0, length(k) + 2); exit }'
}
log_lines() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }
away() { kelvaro_geometry; xdotool mousemove $((KX + 300)) $((KY + 40)); sleep 0.2; }
start() { kelvaro_start "$sandbox" "$bin/kelvaro.exe"; kelvaro_window || exit 1; }

# Client coordinates (96 DPI) of the controls used here.
MODES="257 586"; ANALYZE=$KELVARO_BTN_ANALYZE; CLEAN=$KELVARO_BTN_QUICKCLEAN
COOKIES="268 212"            # Settings: "Clear cookies"
ADD="694 322"                # File Shredder: Add (files)
FIRST_FILE="300 318"         # File Shredder: first entry of the files list
NORMAL_DELETE="260 196"      # File Shredder: "Normal delete"

mkdir -p "$c/e2e/many" "$c/kelvaro"
echo keep > "$c/e2e/keep.txt"; echo two > "$c/e2e/two.txt"

# --- 1. Page switches and the focus -------------------------------------------------------------
seed 'C:\e2e\keep.txt' 'C:\e2e\two.txt'
rm -f "$c/kelvaro/Log.txt"
start
# Focus on Modes, switch to Settings with the mouse, type letters: the window must keep answering.
kelvaro_focus_at $MODES
kelvaro_click $(kelvaro_nav_xy 1)
kelvaro_keys q x z
kelvaro_click $COOKIES
# Enter after a switch never runs a button of the page left: Analyze, then Perform Cleanup.
kelvaro_click $(kelvaro_nav_xy 0)
kelvaro_focus_at $ANALYZE
kelvaro_click $(kelvaro_nav_xy 1)
kelvaro_keys Return
kelvaro_click $(kelvaro_nav_xy 0)
kelvaro_focus_at $CLEAN
kelvaro_keys ctrl+Tab Return
sleep 2
check "Enter after a page switch runs nothing (no log)" '[ ! -e "$c/kelvaro/Log.txt" ]'
check "Enter after a page switch deletes nothing" '[ -e "$c/e2e/keep.txt" ]'
check "no Analyze answer box came up" '! xdotool search --onlyvisible --name "^No Privacy Violations Found$" >/dev/null 2>&1'
kelvaro_close
check "the window closes normally after the letters" '! kill -0 $KELVARO_PID 2>/dev/null'
check "a click after the letters still toggled the check box" '[ "$(ini_value chkClearCookies_Checked)" = True ]'

# --- 2. Page keys ---------------------------------------------------------------------------------
seed 'C:\e2e\keep.txt' 'C:\e2e\two.txt'
start
kelvaro_click $(kelvaro_nav_xy 0); away
walked=""
for i in 1 2 3 4 5 6; do kelvaro_keys ctrl+Tab; walked="$walked$(kelvaro_active_nav) "; done
check "Ctrl+Tab walks the six pages ($walked)" '[ "$walked" = "1 2 3 4 5 0 " ]'
kelvaro_keys ctrl+shift+Tab; back=$(kelvaro_active_nav)
kelvaro_keys ctrl+Next ctrl+Next; fwd=$(kelvaro_active_nav)
kelvaro_keys ctrl+Prior; prior=$(kelvaro_active_nav)
check "Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp ($back $fwd $prior)" '[ "$back $fwd $prior" = "5 1 0" ]'
kelvaro_click $(kelvaro_nav_xy 0); away
arrows=""
for k in Down Down End Up Home Up; do kelvaro_keys $k; arrows="$arrows$(kelvaro_active_nav) "; done
check "the bar answers Down, End, Up, Home ($arrows)" '[ "$arrows" = "1 2 5 4 0 0 " ]'

# --- 3. The shredder page by keys --------------------------------------------------------------
kelvaro_click $(kelvaro_nav_xy 2)
kelvaro_click $FIRST_FILE
kelvaro_keys Delete
kelvaro_click $NORMAL_DELETE
kelvaro_keys Right
kelvaro_close
files=Settings.FilesToErase_Items
check "Delete removed the selected file entry" '[ "$(ini_value Count $files)" = 1 ] && [ "$(ini_value Item0 $files)" = "C:\\e2e\\two.txt" ]'
check "Right selected Secure erase" '[ "$(ini_value radioSecureErase_Checked)" = True ]'
start
kelvaro_click $(kelvaro_nav_xy 2)
kelvaro_focus_at $ADD
kelvaro_keys space
check "space on Add opens the file dialog" 'kelvaro_find_window "Select Files" 10'
kelvaro_keys Escape
sleep 1
check "Escape closes the file dialog" '! kelvaro_find_window "Select Files" 1'
# The keyboard reaches the window once it is active again (see kelvaro_wait_focus: without a window
# manager that may take a click on its caption), and a key typed before the program has taken the
# activation is lost, so it is typed again. Either way the program puts the focus back on the
# control that had it: only a focus on Add can open the dialog.
kelvaro_wait_focus 5
reopened=1
for attempt in 1 2 3; do
  kelvaro_keys space
  kelvaro_find_window "Select Files" 5 && { reopened=0; break; }
  kelvaro_wait_focus 2
done
check "the focus is back on Add after the dialog" '[ $reopened = 0 ]'
kelvaro_keys Escape
sleep 1
kelvaro_stop

# --- 4. Cancel and Escape during a large listed folder -------------------------------------------
total=20000 # enough that half of it outlasts finding the status window at today's removal speed
(cd "$c/e2e/many" && for i in $(seq 1 $total); do : > "f$i.tmp"; done)
seed
start
cancel_run() { # $1: how to cancel (escape | click)
  rm -f "$c/kelvaro/Log.txt"
  kelvaro_click $CLEAN
  for i in $(seq 1 100); do [ "$(log_lines | grep -c 'many')" -ge 20 ] && break; sleep 0.2; done
  kelvaro_find_window "Please wait..." 5 || return 1
  status=$WID_FOUND
  if [ "$1" = escape ]; then
    kelvaro_keys Escape
  else
    eval "$(xdotool getwindowgeometry --shell "$status")"
    xdotool mousemove $((X + 248)) $((Y + 155)) click 1
  fi
  for i in $(seq 1 100); do log_lines | grep -q 'cancelled by the user' && break; sleep 0.2; done
}
before=$(ls "$c/e2e/many" | wc -l)
kelvaro_geometry; main_cx=$((KX + KW / 2)); main_cy=$((KY + KH / 2))
cancel_run escape
eval "$(xdotool getwindowgeometry --shell "$status" 2>/dev/null)"
check "the status window stands over the middle of the main window" \
  '[ $(( (X + WIDTH / 2 - main_cx) ** 2 )) -lt 400 ] && [ $(( (Y + HEIGHT / 2 - main_cy) ** 2 )) -lt 900 ]'
left=$(ls "$c/e2e/many" | wc -l)
removed=$(log_lines | grep -c 'securely deleted successfully')
check "Escape ends the run as cancelled" 'log_lines | grep -q "cancelled by the user"'
check "Escape stops within a file: most files are still there ($left of $before)" '[ $left -gt $((before / 2)) ]'
check "every file gone was reported ($removed + $left = $before)" '[ $((removed + left)) = $before ]'
check "the listed folder stays after a cancel" '[ -d "$c/e2e/many" ]'
before=$left
cancel_run click
left=$(ls "$c/e2e/many" | wc -l)
removed=$(log_lines | grep -c 'securely deleted successfully')
check "Cancel ends the run as cancelled" 'log_lines | grep -q "cancelled by the user"'
check "Cancel stops within a file ($left of $before)" '[ $left -gt $((before / 2)) ] && [ $((removed + left)) = $before ]'
kelvaro_stop

# --- 5. A second start --------------------------------------------------------------------------
# It hands over to the copy that runs and ends: never a second window, whose close would write
# its stale settings over the first one's. With /clean the running copy cleans.
rm -rf "$c/e2e/many"; mkdir -p "$c/e2e/many"; echo second > "$c/e2e/second.txt"
seed 'C:\e2e\second.txt'
rm -f "$c/kelvaro/Log.txt"
start
second() { # second [ARGS...]: a second kelvaro.exe; its exit code, 124 if it had not ended in 60 s
  timeout 60 "$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/kelvaro.exe" "$@" >/dev/null 2>&1
}
second; code=$?
sleep 1
windows=$(xdotool search --onlyvisible --name '^Kelvaro$' 2>/dev/null | wc -l)
check "a second start ends by itself (exit $code)" '[ $code = 0 ]'
check "and opens no second window ($windows shown)" '[ $windows = 1 ]'
check "and runs no cleanup" '[ ! -e "$c/kelvaro/Log.txt" ] && [ -e "$c/e2e/second.txt" ]'
second /clean; code=$?
for i in $(seq 1 60); do log_lines | grep -q 'second.txt' && break; sleep 0.5; done
check "a second start with /clean ends by itself (exit $code)" '[ $code = 0 ]'
check "and the running copy cleans" '[ ! -e "$c/e2e/second.txt" ] && log_lines | grep -q "second.txt"'
check "the first copy still runs" 'kill -0 $KELVARO_PID 2>/dev/null'
kelvaro_stop

# --- 6. The pages' controls without input ---------------------------------------------------------
xdotool mousemove 1279 1023 # the pointer off the window: its appearance under it is input too
for attempt in 1 2; do
  kelvaro_start "$sandbox" "$bin/kelvaro.exe"
  "$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/pagewatch.exe" Kelvaro 6 1000 > "$sandbox/pagewatch.out" 2>&1
  code=$?
  kelvaro_window >/dev/null 2>&1 || true
  kelvaro_stop
  check "every page has its controls within a second, no input (attempt $attempt: $(tail -1 "$sandbox/pagewatch.out"))" \
    '[ $code = 0 ]'
done

e2e_result
