#!/usr/bin/env bash
# End to end: the real kelvaro.exe in a sandbox of its own, under the virtual display.
# 1. Perform Cleanup clicked on the Home page removes the user's listed file and folder, leaves a
#    file another program holds (scheduling it for the next start) and writes Log.txt line by line.
# 2. "/CLEAN" on the command line runs one cleanup right after the window is first shown.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" e2e-sandbox --display

seed() { # the options file, as the program stores it: every cleaner off, the two lists filled
  mkdir -p "$c/windows"
  kelvaro_options "$options_ini"
  kelvaro_list "$options_ini" FilesToErase "$@"
  kelvaro_list "$options_ini" DirectoriesToErase 'C:\e2e\tree'
}

log_lines() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }

# --- 1. Perform Cleanup -------------------------------------------------------------------------
mkdir -p "$c/e2e/tree/a/b" "$c/kelvaro"
echo plain > "$c/e2e/plain.txt"
echo tree > "$c/e2e/tree/a/b/c.txt"
echo held > "$c/e2e/locked.txt"
seed 'C:\e2e\plain.txt' 'C:\e2e\locked.txt'
cp "$bin/holdfile.exe" "$c/kelvaro/"
"$wine" 'C:\kelvaro\holdfile.exe' 'C:\e2e\locked.txt' 'C:\e2e\release' > "$sandbox/hold.out" 2>/dev/null &
holder=$!
for i in $(seq 1 50); do grep -q holding "$sandbox/hold.out" 2>/dev/null && break; sleep 0.2; done

kelvaro_start "$sandbox" "$bin/kelvaro.exe"
kelvaro_window || exit 1
rm -f "$c/kelvaro/Log.txt"
kelvaro_click $KELVARO_BTN_QUICKCLEAN
for i in $(seq 1 100); do log_lines | grep -q '^\[Kelvaro\] Cleanup complete: ' && break; sleep 0.3; done
expected='Preparing to remove "C:\e2e\plain.txt"...
[Secure Erase] File "C:\e2e\plain.txt" securely deleted successfully.
Preparing to remove "C:\e2e\locked.txt"...
[Secure Erase] Unable to remove file "C:\e2e\locked.txt". File will be deleted on system reboot.
Preparing to remove "C:\e2e\tree\a\b\c.txt"...
[Secure Erase] File "C:\e2e\tree\a\b\c.txt" securely deleted successfully.
Preparing to remove directory "C:\e2e\tree"...
[Secure Erase] Directory "C:\e2e\tree" removed successfully.'
check "Log.txt holds the run's lines" '[ "$(log_lines | sed \$d)" = "$expected" ]'
check "and ends with the run's summary" \
  'log_lines | tail -1 | grep -q "^\[Kelvaro\] Cleanup complete: [0-9.,]* MB freed, 3 items removed, 1 item left\.$"'
check "each line starts with the date and time" 'grep -qE "^[0-9].* - Preparing" "$c/kelvaro/Log.txt"'
check "the listed file is gone" '[ ! -e "$c/e2e/plain.txt" ]'
check "the listed folder is gone" '[ ! -e "$c/e2e/tree" ]'
check "the held file is left alone" '[ "$(cat "$c/e2e/locked.txt")" = held ]'
check "the held file is scheduled for the next start" \
  '"$wine" reg query "HKLM\\System\\CurrentControlSet\\Control\\Session Manager" /v PendingFileRenameOperations 2>/dev/null | grep -qi "e2e.locked.txt"'
kelvaro_shot "$sandbox/after-cleanup.png"
kelvaro_stop
check "closing the window ends the program" '! kill -0 $KELVARO_PID 2>/dev/null'
touch "$c/e2e/release"; wait $holder 2>/dev/null
log_lines > "$sandbox/run1.log"

# --- 2. /clean on the command line --------------------------------------------------------------
mkdir -p "$c/e2e/tree"
echo again > "$c/e2e/again.txt"
seed 'C:\e2e\again.txt'
rm -f "$c/kelvaro/Log.txt"
kelvaro_start "$sandbox" "$bin/kelvaro.exe" /CLEAN
kelvaro_window || exit 1
for i in $(seq 1 60); do log_lines | grep -q 'Directory "C:\\e2e\\tree"' && break; sleep 0.3; done
check "/CLEAN runs a cleanup after the first showing" '[ ! -e "$c/e2e/again.txt" ]'
check "/CLEAN logs the run" 'log_lines | grep -qx "\[Secure Erase\] File \"C:\\\\e2e\\\\again.txt\" securely deleted successfully."'
kelvaro_stop

e2e_result
