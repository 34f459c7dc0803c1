#!/usr/bin/env bash
# End to end: a plugin made by plugin-tool encipher, checked in the settings file, run by the real
# kelvaro.exe /clean in a sandbox of its own under the virtual display. Its rules remove what they
# name and nothing else, a refused rule says so, and the driver logs the plugin's line.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" plugin-e2e-sandbox --display
log_lines() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }

mkdir -p "$c/e2e/data/sub" "$c/kelvaro/Plugins" "$c/windows"
for f in a.tmp b.txt sub/c.tmp; do echo trace > "$c/e2e/data/$f"; done
printf '%s\r\n' '[Information]' 'Name=E2E' 'Description=test plugin' \
  '[Registry]' 'Urls=RootKey: HKEY_CURRENT_USER; SubKey: Software\KelvaroE2E; Type: ValueList; Action: DeleteMatch; Pattern: url;' \
  '[File/Folder]' 'Tmp=Source: C:\e2e\data; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;' \
  'Root=Source: C:\; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;' > "$c/e2e/e2e.ini"
"$wine" reg add 'HKCU\Software\KelvaroE2E' /v url1 /d x /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\KelvaroE2E' /v keep /d y /f >/dev/null 2>&1

"$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/plugin-tool.exe" encipher 'C:\e2e\e2e.ini' 'C:\kelvaro\Plugins\e2e.plugin' >/dev/null 2>&1
check "plugin-tool enciphers the plugin" '[ -s "$c/kelvaro/Plugins/e2e.plugin" ] && ! cmp -s "$c/e2e/e2e.ini" "$c/kelvaro/Plugins/e2e.plugin"'

# Every built-in cleaner off; the plugin checked in the settings file beside the program.
kelvaro_options "$options_ini"
printf '[Plugins]\r\nPlugin0=1\r\n' > "$c/kelvaro/Kelvaro.ini"

line='[E2E (test plugin)] This plugin has been activated and the data was cleaned.'
kelvaro_start "$sandbox" "$bin/kelvaro.exe" /clean
kelvaro_window || exit 1
for i in $(seq 1 100); do log_lines | grep -qxF "$line" && break; sleep 0.3; done
for i in $(seq 1 100); do log_lines | tail -1 | grep -q "^\[Kelvaro\] Cleanup complete: " && break; sleep 0.3; done
check "the driver logs the plugin's line" 'log_lines | grep -qxF "$line"'
check "the folder rule removes the matching file" '[ ! -e "$c/e2e/data/a.tmp" ]'
check "and nothing it does not name" '[ -e "$c/e2e/data/b.txt" ] && [ -e "$c/e2e/data/sub/c.tmp" ] && [ -e "$c/e2e/e2e.ini" ]'
check "the registry rule removes the matching value" '! "$wine" reg query "HKCU\\Software\\KelvaroE2E" /v url1 >/dev/null 2>&1'
check "and keeps the others" '"$wine" reg query "HKCU\\Software\\KelvaroE2E" /v keep >/dev/null 2>&1'
check "the drive-root rule is refused with its reason" \
  'log_lines | grep -qF "[E2E] Rule \"Root\" was refused: its Source \"C:\\\" is a drive root."'
check "the plugin line comes after the plugin's own lines" '[ "$(log_lines | tail -2 | head -1)" = "$line" ]'
check "and the run's summary line ends the log" 'log_lines | tail -1 | grep -q "^\[Kelvaro\] Cleanup complete: "'
check "no deciphered copy is left" '[ ! -e "$c/kelvaro/Tmp.tmp" ]'
kelvaro_stop
log_lines > "$sandbox/run.log"

e2e_result
