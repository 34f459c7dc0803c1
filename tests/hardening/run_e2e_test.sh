#!/usr/bin/env bash
# The real kelvaro-cli.exe in a sandbox of its own.
# 1. Analyze changes nothing: every option checked, every bundled plugin checked, the shredder
#    lists filled, the traces of every cleaner and plugin seeded; a checksum of every file of the
#    drive (sizes, modes, write and change times, folders too; contents but in Wine's system
#    folders) and of the whole registry (regedit /E) is the same before and after --analyze.
# 2. Faults during a real run: Log.txt cannot be written (a folder of that name stands there), nor
#    Tmp.tmp (which plugins, read in memory, do not need), a file and a plugin file are held open
#    without sharing by other processes, a file is read-only, a folder has mode 000 (as root, Wine
#    lists it all the same). The run completes (exit 0), every line still reaches stdout, each
#    fault has its line, nothing else is lost, and a plugin that could not run is not reported
#    as having cleaned.
#
#   run_e2e_test.sh SOURCE_DIR BUILD_DIR
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" hardening-sandbox
reg() { kelvaro_reg "$@"; }
cli() { "$wine" 'C:\kelvaro\kelvaro-cli.exe' "$@" 2>"$sandbox/err" | tr -d '\r' > "$sandbox/out"; return ${PIPESTATUS[0]}; }

mkdir -p "$c/kelvaro" "$c/windows"
cp "$bin/kelvaro-cli.exe" "$bin/kv.exe" "$bin/holdfile.exe" "$c/kelvaro/"
cp -r "$bin/Plugins" "$c/kelvaro/"
user=$("$wine" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
[ -n "$user" ] || { echo "no user name"; exit 1; }
p="$c/users/$user"
tempdir=$(dirname "$(echo "$c/$("$wine" cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r' | cut -c4- | tr '\\' /)/x")")
seed_file() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${2:-trace}" > "$1"; }

# --- The traces of every cleaner --------------------------------------------------------------
for f in INetCookies/e2e@kelvaro.test.txt INetCache/page.htm History/day/visit.dat; do
  seed_file "$p/AppData/Local/Microsoft/Windows/$f"
done
seed_file "$tempdir/trace.tmp"; seed_file "$tempdir/sub/deeper.dat"
seed_file "$p/AppData/Roaming/Microsoft/Windows/Recent/doc.lnk"
seed_file "$p/AppData/Roaming/Microsoft/Outlook/nick.nk2"
seed_file "$c/RECYCLER/S-1-5-21-1000/Dc1.txt"; seed_file "$c/\$Recycle.Bin/S-1-5-21-1000/\$RKE2E.txt"
seed_file "$c/windows/Sysbckup/rb000.cab"
for f in cookies.txt history.dat formhistory.dat signons2.txt Cache/page.htm; do
  seed_file "$p/AppData/Roaming/Mozilla/Firefox/Profiles/k.default/$f"
  seed_file "$p/AppData/Roaming/Netscape/Navigator/Profiles/k.default/$f"
done
for f in cookies4.dat opera.dir vlink4.dat global.dat wand.dat opera6.ini cache4/page.htm; do
  seed_file "$c/Program Files/Opera/profile/$f"
done
seed_file "$c/Program Files/Opera/profiles/opera6.ini" $'[Personal Info]\nname=me'
seed_file "$c/Program Files/Yahoo!/Messenger/Profiles/me/Archive/log.dat"
seed_file "$c/Program Files/Trillian/users/default/logs/chat.log"
seed_file "$p/AppData/Roaming/ICQLite/HistoryDB/h.db"
seed_file "$p/My Documents/AIMLogger/me/log.html"
seed_file "$p/My Documents/My Received Files/f.xml"
for f in Thumbs.db old.bak FILE0000.CHK scan.tmp; do seed_file "$c/sweep/$f"; done
seed_file "$c/shred/listed.txt"; seed_file "$c/shred/tree/a.txt"; seed_file "$c/shred/tree/sub/b.txt"
# The registry's traces go in with one import (each Wine start costs seconds).
regfile="$c/seed.reg"
printf 'REGEDIT4\n\n' > "$regfile"
regkey() { printf '[HKEY_CURRENT_USER\\%s]\n' "$1" >> "$regfile"; shift
           for v in "$@"; do printf '%s\n' "$v" >> "$regfile"; done; printf '\n' >> "$regfile"; }
regkey 'Software\Microsoft\Internet Explorer\TypedURLs' '"url1"="http://kelvaro.test/"'
regkey 'Software\Microsoft\Internet Explorer\IntelliForms\SPW' '"KE2E"="x"'
regkey 'Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' '"a"="notepad\\1"' '"MRUList"="a"'
regkey 'Software\Microsoft\Search Assistant\ACMru\5603' '"000"="secret"'

# --- The traces of every bundled plugin: each rule's Source with a file its Pattern takes ------
count=0
for ini in "$src"/data/plugins/*.ini; do
  while IFS= read -r line; do
    line=${line%$'\r'}
    value=${line#*=}
    field() { REPLY=; [[ $value =~ (^|; *)$1:\ *([^;]*)\; ]] && REPLY=${BASH_REMATCH[2]}; }
    case $value in
      Source:*) ;;
      RootKey:*)
        field SubKey; regkey "$REPLY" '"File1"="C:\\seeded.txt"' '"LastKey"="seeded"'
        count=$((count + 1)); continue ;;
      *) continue ;;
    esac
    field Source; source=$REPLY; field Type; type=$REPLY; field Action; action=$REPLY; field Pattern; pattern=$REPLY
    source=${source//%Personal%/C:\\users\\$user}; source=${source//%AppData%/C:\\users\\$user\\AppData\\Roaming}
    rel=${source:3}; dir="$c/${rel//\\//}"
    name=${pattern//\*/seed}; name=${name//\?/s}
    if [ "$type" = Folder ]; then
      seed_file "$dir/$name"; seed_file "$dir/sub/$name"
    elif [ "$action" = Delete ]; then
      seed_file "$dir/$name"
    else # EraseMatch: an INI file with the section and key
      section=${pattern%%]*}; section=${section#[}; key=${pattern##*::}
      seed_file "$dir" "[$section]"$'\n'"$key=seeded"
    fi
    count=$((count + 1))
  done < "$ini"
done
rules=$(cat "$src"/data/plugins/*.ini | tr -d '\r' | grep -c -E '^[^=]+=(Source|RootKey):')
check "every bundled plugin's rules are seeded ($count of $rules)" '[ $count -gt 10 ] && [ $count -eq $rules ]'
"$wine" regedit /S 'C:\seed.reg' >/dev/null 2>&1; rm -f "$regfile"
check "the registry is seeded" '"$wine" reg query "HKCU\Software\Microsoft\Search Assistant\ACMru\5603" >/dev/null 2>&1'

echo "[${SECONDS}s] Every option and every plugin checked"
# --- Every option and every plugin checked, the shredder lists filled -------------------------
plugins=$(ls "$c/kelvaro/Plugins" | wc -l)
# A plugin with a warning stays unchecked until its user has read it; one whose program is not
# here (Detect=, where the seed below made no folder of it) is skipped, in Analyze with a line;
# every other one runs.
warned=$(grep -l '^Warning=' "$src"/data/plugins/*.ini | wc -l)
detected=$(grep -l '^Detect=' "$src"/data/plugins/*.ini | wc -l)
options() { # options SECURE OPTION...: the options file with only these checked ("all": every one)
  local secure=$1 file; file=$(kelvaro_options_file); shift
  local checked=("$@")
  [ "${1:-}" = all ] && checked=("${KELVARO_CLEANER_OPTIONS[@]}")
  [ "$secure" = secure ] && checked+=(radioSecureErase_Checked=True)
  kelvaro_options "$file" "${checked[@]}"
  kelvaro_shred_list "$file" files 'C:\shred\listed.txt'
  kelvaro_shred_list "$file" dirs 'C:\shred\tree'
  { printf '[Plugins]\r\n'; for i in $(seq 0 $((plugins - 1))); do printf 'Plugin%d=1\r\n' "$i"; done; } > "$c/kelvaro/Kelvaro.ini"
}
options secure all

echo "[${SECONDS}s] 1. Analyze changes nothing"
# --- 1. Analyze changes nothing -----------------------------------------------------------------
state() { # the drive but the program's own folder (Log.txt), and the whole registry
  (cd "$c" && find . -path ./kelvaro -prune -o -printf '%p %y %s %m %T@ %C@\n' | sort)
  # (Wine's own system folders by their times and sizes only: a write there moves its time.)
  (cd "$c" && find . \( -path ./kelvaro -o -path ./windows/system32 -o -path ./windows/syswow64 \
                        -o -path ./windows/winsxs -o -path ./windows/Microsoft.NET \) -prune -o -type f -print0 |
              sort -z | xargs -0 md5sum)
  "$wine" regedit /E 'C:\kelvaro\all.reg' >/dev/null 2>&1
    # (Wine's own device set-up and service starts rewrite their keys now and then: not ours)
  iconv -f UTF-16LE -t UTF-8 "$c/kelvaro/all.reg" 2>/dev/null | tr -d '\r' | grep -v '^#time=' |
    awk '/^\[/ { skip = ($0 ~ /CurrentControlSet\\(Control\\(Class|DeviceClasses|Video|ServiceCurrent)|Enum)|Hardware Profiles|DEVICEMAP|Software\\Wine\\/) } !skip'
}
"$wine" 'C:\kelvaro\kelvaro-cli.exe' --version >/dev/null 2>&1 # Wine sets up its display once
state > "$sandbox/state0"; sleep 1; state > "$sandbox/state1"
check "the state is stable when nothing runs" 'diff "$sandbox/state0" "$sandbox/state1" >/dev/null'
cli --analyze; code=$?; cp "$sandbox/out" "$sandbox/analyze.out"
check "--analyze with everything checked exits 0 (got $code)" '[ $code = 0 ]'
check "--analyze finds the seeded traces ($(grep -c "^\[SIMULATED\].* File " "$sandbox/analyze.out") files)" \
  '[ "$(grep -c "^\[SIMULATED\].* File " "$sandbox/analyze.out")" -gt 30 ]'
activated=$(grep -c "This plugin has been activated" "$sandbox/analyze.out")
absent=$(grep -c "The program is not installed: the plugin has nothing to clean." "$sandbox/analyze.out")
check "--analyze runs every checked plugin or says its program is not here ($activated + $absent)" \
  '[ $((activated + absent)) = $((plugins - warned)) ] && [ "$activated" -ge $((plugins - warned - detected)) ]'
state > "$sandbox/state2"
check "--analyze changes no file, no time and no registry value" 'diff "$sandbox/state1" "$sandbox/state2" > "$sandbox/state.diff"'
[ -s "$sandbox/state.diff" ] && head -20 "$sandbox/state.diff"

echo "[${SECONDS}s] 2. Faults during a real run"
# --- 2. Faults during a real run ---------------------------------------------------------------
options normal chkClearTempFiles chkClearScanDiskTemp chkClearThumbnails
rm -f "$c/kelvaro/Log.txt"; mkdir -p "$c/kelvaro/Log.txt" "$c/kelvaro/Tmp.tmp"
seed_file "$c/shred/tree/held.txt"; seed_file "$c/shred/tree/readonly.txt"; seed_file "$c/shred/tree/closed/inside.txt"
chmod 444 "$c/shred/tree/readonly.txt"; chmod 000 "$c/shred/tree/closed"
seed_file "$c/outside/canary.txt" canary
rm -f "$c/shred/release"
"$wine" 'C:\kelvaro\holdfile.exe' 'C:\shred\tree\held.txt' 'C:\shred\release' > "$sandbox/hold.out" 2>/dev/null &
holder=$!
heldplugin=$(ls "$c/kelvaro/Plugins" | head -1)
"$wine" 'C:\kelvaro\holdfile.exe' "C:\\kelvaro\\Plugins\\$heldplugin" 'C:\shred\release' > "$sandbox/hold2.out" 2>/dev/null &
pluginholder=$!
for i in $(seq 1 50); do grep -qs holding "$sandbox/hold.out" && grep -qs holding "$sandbox/hold2.out" && break; sleep 0.2; done
check "the other process holds the file" 'grep -q holding "$sandbox/hold.out"'
check "another process holds a plugin file ($heldplugin)" 'grep -q holding "$sandbox/hold2.out"'
cli --clean; code=$?
touch "$c/shred/release"; wait $holder $pluginholder 2>/dev/null
chmod 755 "$c/shred/tree/closed" 2>/dev/null
check "the run with faults exits 0 (got $code)" '[ $code = 0 ]'
check "every line still reaches stdout" '[ "$(wc -l < "$sandbox/out")" -gt 20 ] && grep -qF "[OS Temporary Files] OS Temporary Files have been cleaned." "$sandbox/out"'
check "the held file stays, and is reported" '[ -f "$c/shred/tree/held.txt" ] && grep -qF "Unable to remove file \"C:\\shred\\tree\\held.txt\"" "$sandbox/out"'
# (A read-only file that the file pass leaves goes with its listed folder when that is removed.)
check "the read-only file's line tells what became of it" \
  '{ [ ! -e "$c/shred/tree/readonly.txt" ] && grep -qF "C:\\shred\\tree\\readonly.txt\" securely deleted" "$sandbox/out"; } ||
   { [ ! -e "$c/shred/tree/readonly.txt" ] && grep -qF "Preparing to remove directory \"C:\\shred\\tree\"" "$sandbox/out"; } ||
   { [ -e "$c/shred/tree/readonly.txt" ] && grep -qF "Unable to remove file \"C:\\shred\\tree\\readonly.txt\"" "$sandbox/out"; }'
check "the folder of mode 000 is cleaned or reported" \
  '[ ! -e "$c/shred/tree/closed/inside.txt" ] || grep -qF "C:\\shred\\tree\\closed" "$sandbox/out"'
check "every plugin that can be read runs, Tmp.tmp in the way or not" \
  '[ "$(grep -c "This plugin has been activated" "$sandbox/out")" = $((activated - 1)) ]'
check "the plugin that cannot be read is reported, and not as cleaned" \
  '[ "$(grep -c "RunPlugin stopped with an error" "$sandbox/out")" = 1 ] &&
   grep -qF "[Kelvaro] RunPlugin stopped with an error: Cannot open the plugin file \"C:\\kelvaro\\Plugins\\$heldplugin\"" "$sandbox/out" &&
   ! grep -F "[$heldplugin (" "$sandbox/out" | grep -q "This plugin has been activated"'
check "the cleaners beside the faults still clean" '[ ! -e "$tempdir/trace.tmp" ] && [ ! -e "$c/sweep/Thumbs.db" ]'
check "the canary outside stays" '[ "$(cat "$c/outside/canary.txt")" = canary ]'
check "Log.txt's folder is left as it was" '[ -d "$c/kelvaro/Log.txt" ]'

e2e_host_check
e2e_result "hardening e2e"
