#!/usr/bin/env bash
# End to end: the real kelvaro.exe in a sandbox of its own, driven by its global hotkeys and by
# the end of the session (Wine delivers hotkeys only while one of its windows has the focus).
# 1. Ctrl+Alt+C runs a full cleanup; with "Clean my system" unchecked it does nothing.
# 2. Ctrl+Alt+P hides the program.
# 3. With "Clean when Windows shuts down" checked, the end of the session (wineboot --end-session)
#    is refused, the cleanup runs, and the program then asks Windows to shut down.
# 4. A stored checked "Load program when Windows starts" writes the Run value again at the start.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" hotkeys-sandbox --display

seed() { # every cleaner off, one listed file; extra "key=value" settings as arguments
  mkdir -p "$c/windows"
  kelvaro_options "$options_ini" "$@"
  kelvaro_list "$options_ini" FilesToErase 'C:\e2e\trace.txt'
  mkdir -p "$c/e2e"; echo secret > "$c/e2e/trace.txt"
}
keys() { xdotool windowactivate --sync "$KELVARO_WID" 2>/dev/null; xdotool windowfocus --sync "$KELVARO_WID" 2>/dev/null; sleep 0.3; xdotool key --clearmodifiers "$1"; }
gone_within() { local i; for i in $(seq 1 $(($2 * 4))); do [ -e "$1" ] || return 0; sleep 0.25; done; return 1; }

# --- 1. Ctrl+Alt+C, gate off then on --------------------------------------------------------
seed chkCleanMySystem_Checked=False
kelvaro_start "$sandbox" "$bin/kelvaro.exe"
kelvaro_window || exit 1
keys ctrl+alt+c
sleep 3
check "Ctrl+Alt+C with its box unchecked does nothing" '[ -e "$c/e2e/trace.txt" ]'
kelvaro_stop

seed chkCleanMySystem_Checked=True chkHideProgram_Checked=True
kelvaro_start "$sandbox" "$bin/kelvaro.exe"
kelvaro_window || exit 1
keys ctrl+alt+c
check "Ctrl+Alt+C runs a cleanup" 'gone_within "$c/e2e/trace.txt" 20'
check "the cleanup is logged" 'grep -q "trace\.txt. securely deleted successfully" "$c/kelvaro/Log.txt"'

# --- 2. Ctrl+Alt+P ------------------------------------------------------------------------------
sleep 1
keys ctrl+alt+p
hidden=1
for i in $(seq 1 20); do xdotool search --onlyvisible --name '^Kelvaro$' >/dev/null 2>&1 || { hidden=0; break; }; sleep 0.25; done
check "Ctrl+Alt+P hides the program" '[ $hidden = 0 ]'
check "and it is still running" 'kill -0 $KELVARO_PID 2>/dev/null'
kill "$KELVARO_PID" 2>/dev/null; wait "$KELVARO_PID" 2>/dev/null
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null

# --- 3. The end of the session -------------------------------------------------------------------
seed chkCleanOnShutdown_Checked=True
kelvaro_start "$sandbox" "$bin/kelvaro.exe"
kelvaro_window || exit 1
"$wine" wineboot --end-session >/dev/null 2>&1 &
check "the end of the session cleans first" 'gone_within "$c/e2e/trace.txt" 30'
ended=1
for i in $(seq 1 80); do kill -0 "$KELVARO_PID" 2>/dev/null || { ended=0; break; }; sleep 0.25; done
check "then Windows is asked to shut down, and the program ends" '[ $ended = 0 ]'
kelvaro_stop
wait 2>/dev/null

# --- 4. The Run value at the start -----------------------------------------------------------------
seed chkAutorun_Checked=True
"$wine" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Kelvaro /f >/dev/null 2>&1
kelvaro_start "$sandbox" "$bin/kelvaro.exe"
kelvaro_window || exit 1
sleep 1
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Kelvaro > "$sandbox/run.txt" 2>/dev/null
check "a stored checked box writes the Run value at the start" 'grep -q "kelvaro.exe" "$sandbox/run.txt"'
kelvaro_stop

e2e_host_check
e2e_result "hotkeys e2e"
