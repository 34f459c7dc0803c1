#!/usr/bin/env bash
# End to end: the real kelvaro-cli.exe in a sandbox of its own, as a user runs it at a prompt.
# 1. --analyze then --clean over a seeded shredder list: stdout is exactly Log.txt's messages;
#    Analyze changes nothing, the clean removes the files but the one on the Never remove list;
#    the summary goes to stderr.
#    With "Keep no log file" checked, --clean writes no Log.txt (the last run's goes) and prints
#    its lines all the same.
# 2. Exit codes: 1 a bad argument, 2 a settings file that cannot be read, 3 Ctrl+C during a run
#    (the rest of the files stay), 4 another copy's run going.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" cli-sandbox

mkdir -p "$c/kelvaro" "$c/windows" "$c/e2e/tree/sub"
cp "$bin/kelvaro-cli.exe" "$bin/kv.exe" "$bin/holdfile.exe" "$c/kelvaro/"
cli() { # stdout and stderr without the console's CRs
  "$wine" 'C:\kelvaro\kelvaro-cli.exe' "$@" 2>"$sandbox/err" | tr -d '\r' > "$sandbox/out"
  local code=${PIPESTATUS[0]}
  sed -i 's/\r$//' "$sandbox/err"
  return $code
}
log_messages() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }

seed() { # the options file as the window stores it: every cleaner off, the shredder's folder listed
  kelvaro_options "$options_ini" radioOnceMinutes_Checked=True editCleanMinutes_Value=45
  kelvaro_list "$options_ini" FilesToErase 'C:\e2e\plain.txt' 'C:\e2e\kept.txt'
  kelvaro_list "$options_ini" DirectoriesToErase 'C:\e2e\tree'
  kelvaro_list "$options_ini" NeverRemove 'C:\e2e\kept.txt'
}

# --- 1. --analyze, then --clean -------------------------------------------------------------
echo plain > "$c/e2e/plain.txt"
echo kept > "$c/e2e/kept.txt"
echo one > "$c/e2e/tree/one.txt"
echo two > "$c/e2e/tree/sub/two.txt"
seed
cli --list; code=$?
check "--list exits 0" '[ $code = 0 ]'
check "--list: the seed left every box of the Settings page unchecked" \
  'sed -n "/^Settings:/,/^File Shredder:/p" "$sandbox/out" | grep -q "^  \[ \] " &&
   ! sed -n "/^Settings:/,/^File Shredder:/p" "$sandbox/out" | grep -q "^  \[x\] "'
check "--list shows the listed folder" 'grep -qF "C:\\e2e\\tree" "$sandbox/out"'
check "--list reads the schedule's choices as the window does" \
  'grep -qxF "  ( ) Clean system once each hour" "$sandbox/out" && grep -qxF "  (*) Clean system once every 45 minutes" "$sandbox/out"'
check "--list shows the Never remove list" 'grep -A1 -x "  Never remove:" "$sandbox/out" | grep -qxF "  C:\\e2e\\kept.txt"'

cli --analyze; code=$?
check "--analyze exits 0" '[ $code = 0 ]'
check "--analyze: stdout is Log.txt's messages" '[ -s "$sandbox/out" ] && diff <(log_messages) "$sandbox/out" >/dev/null'
check "--analyze: every line simulated" '! grep -qv "^\[SIMULATED\] " "$sandbox/out"'
check "--analyze changes nothing" '[ -f "$c/e2e/plain.txt" ] && [ -f "$c/e2e/tree/sub/two.txt" ]'
check "--analyze: summary on stderr" 'grep -q "^Found .* MB of privacy traces\.$" "$sandbox/err"'

cli --clean; code=$?
check "--clean exits 0" '[ $code = 0 ]'
check "--clean: stdout is Log.txt's messages" '[ -s "$sandbox/out" ] && diff <(log_messages) "$sandbox/out" >/dev/null'
check "--clean removes the listed file and folder" '[ ! -e "$c/e2e/plain.txt" ] && [ ! -e "$c/e2e/tree" ]'
check "--clean keeps what is on both lists, and says so" '[ -f "$c/e2e/kept.txt" ] && grep -qxF "[Secure Erase] File \"C:\\e2e\\kept.txt\" was kept: it is on the Never remove list." "$sandbox/out"'
check "--clean reports the folder's files" 'grep -qF "File \"C:\\e2e\\tree\\sub\\two.txt\" securely deleted successfully." "$sandbox/out"'
check "--clean: summary on stderr" 'grep -q "^Freed .* MB\.$" "$sandbox/err"'

# "Keep no log file (Log.txt)", as the window stores it.
echo plain > "$c/e2e/plain.txt"
kelvaro_options "$options_ini" chkNoLogFile
kelvaro_list "$options_ini" FilesToErase 'C:\e2e\plain.txt'
check "the last run left its Log.txt" '[ -s "$c/kelvaro/Log.txt" ]'
cli --list
check "--list shows the option checked" 'grep -qxF "  [x] Keep no log file (Log.txt)" "$sandbox/out"'
cli --clean; code=$?
check "--clean without a log exits 0" '[ $code = 0 ]'
check "--clean without a log removes the listed file" '[ ! -e "$c/e2e/plain.txt" ]'
check "--clean without a log: no Log.txt, the last run's is gone" '[ ! -e "$c/kelvaro/Log.txt" ]'
check "--clean without a log: the lines go to stdout" 'grep -qxF "[Secure Erase] File \"C:\\e2e\\plain.txt\" securely deleted successfully." "$sandbox/out"'
seed

# --- 2. Exit codes ----------------------------------------------------------------------------
cli --bogus; code=$?
check "a bad argument exits 1" '[ $code = 1 ]'
check "the message names the argument" 'grep -q -- "--bogus" "$sandbox/err"'
check "nothing on stdout for a bad argument" '[ ! -s "$sandbox/out" ]'

hold() { # holdfile ARGS...: waits until it holds; `release` ends it
  rm -f "$c/e2e/release"
  "$wine" 'C:\kelvaro\holdfile.exe' "$@" 'C:\e2e\release' > "$sandbox/hold.out" 2>/dev/null &
  holder=$!
  for i in $(seq 1 50); do grep -q holding "$sandbox/hold.out" 2>/dev/null && break; sleep 0.2; done
}
release() { touch "$c/e2e/release"; wait $holder 2>/dev/null; }

hold "C:\\users\\$(ls "$c/users" | grep -vx Public | head -1)\\AppData\\Roaming\\Kelvaro\\Kelvaro.ini"
cli --clean; code=$?
release
check "a settings file that cannot be read exits 2" '[ $code = 2 ]'

echo plain > "$c/e2e/plain.txt"
hold --mutex 'Local\Kelvaro.CleanupRun'
cli --clean; code=$?
release
check "a run while another copy's run goes exits 4" '[ $code = 4 ]'
check "and removes nothing" '[ -f "$c/e2e/plain.txt" ]'

# Ctrl+C: Wine turns SIGINT into the console's Ctrl+C event.
mkdir -p "$c/e2e/tree"
for i in $(seq 1 3000); do echo x > "$c/e2e/tree/f$i.txt"; done
"$wine" 'C:\kelvaro\kelvaro-cli.exe' --clean > "$sandbox/out" 2>"$sandbox/err" &
run=$!
for i in $(seq 1 200); do grep -q 'tree\\f' "$sandbox/out" 2>/dev/null && break; sleep 0.1; done
kill -INT $run 2>/dev/null
wait $run; code=$?
left=$(ls "$c/e2e/tree" | wc -l)
check "Ctrl+C exits 3 (got $code)" '[ $code = 3 ]'
check "Ctrl+C: the cancel line comes last but the summary" '[ "$(tr -d "\r" < "$sandbox/out" | tail -2 | head -1)" = "The scan was cancelled by the user!" ]'
check "Ctrl+C: the summary line says cancelled" 'tr -d "\r" < "$sandbox/out" | tail -1 | grep -q "^\[Kelvaro\] Cleanup cancelled: .* MB freed, [0-9]* items\? removed, [0-9]* items\? left\.$"'
check "Ctrl+C: the rest of the files stay ($left left)" '[ "$left" -gt 0 ] && [ -d "$c/e2e/tree" ]'

e2e_host_check
e2e_result "cli e2e"
