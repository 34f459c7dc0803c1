#!/usr/bin/env bash
# End to end, Internet Explorer and Windows traces with the default options, in a sandbox of its
# own: kelvaro-cli --analyze changes nothing (files and registry), then "kelvaro.exe /clean"
# removes the traces and writes their exact lines to Log.txt.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" e2e-ieos-sandbox --display
reg() { "$wine" reg "$@" >/dev/null 2>&1; }

# The profile's folders, as Wine lays them out.
user=$("$wine" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
[ -n "$user" ] || { echo "no user name"; exit 1; }
P="C:\\users\\$user"; p="$c/users/$user"
declare -A win=(
  [cookies]="$P\\AppData\\Local\\Microsoft\\Windows\\INetCookies"
  [history]="$P\\AppData\\Local\\Microsoft\\Windows\\History"
  [cache]="$P\\AppData\\Local\\Microsoft\\Windows\\INetCache"
  [temp]="$P\\Temp"
  [recent]="$P\\AppData\\Roaming\\Microsoft\\Windows\\Recent"
  [outlook]="$P\\AppData\\Roaming\\Microsoft\\Outlook")
unix() { local w=${1#C:\\}; echo "$c/${w//\\//}"; }
tempwin=$("$wine" cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')
[ "$tempwin" = "${win[temp]}" ] || { echo "the temporary folder is $tempwin, not ${win[temp]}"; exit 1; }

# --- The traces ---------------------------------------------------------------------------------
for k in "${!win[@]}"; do mkdir -p "$(unix "${win[$k]}")"; done
echo cookie > "$(unix "${win[cookies]}")/e2e@kelvaro.test.txt"
# Another program holds the cookie container's INDEX.DAT open during the cleanup (as a browser's
# WinInet does on Windows); the one in the temporary folder is free (zero-filled, and removed
# later by the temporary-files cleaner).
echo index > "$(unix "${win[cookies]}")/index.dat"
echo index > "$(unix "${win[temp]}")/index.dat"
mkdir -p "$(unix "${win[history]}")/kelvaro-e2e"; echo visit > "$(unix "${win[history]}")/kelvaro-e2e/visit.dat"
echo page > "$(unix "${win[cache]}")/kelvaro-e2e.htm"
echo link > "$(unix "${win[recent]}")/kelvaro-e2e.lnk"
echo nick > "$(unix "${win[outlook]}")/kelvaro-e2e.nk2"
mkdir -p "$c/RECYCLER/S-1-5-21-1000" "$c/\$Recycle.Bin/S-1-5-21-1000" "$c/windows/Sysbckup"
echo info > "$c/RECYCLER/INFO2"; echo info > "$c/RECYCLER/S-1-5-21-1000/INFO2"
echo old > "$c/RECYCLER/S-1-5-21-1000/Dc1.txt"
echo ini > "$c/\$Recycle.Bin/S-1-5-21-1000/desktop.ini"
echo new > "$c/\$Recycle.Bin/S-1-5-21-1000/\$RKE2E.txt"
echo cab > "$c/windows/Sysbckup/rb000.cab"
reg add 'HKCU\Software\Microsoft\Internet Explorer\TypedURLs' /v url1 /d 'http://kelvaro.test/' /f
reg add 'HKCU\Software\Microsoft\Internet Explorer\IntelliForms\SPW' /v KE2E /d x /f
reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' /v a /d 'notepad\1' /f
reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' /v MRUList /d a /f
reg add 'HKCU\Software\Microsoft\Search Assistant\ACMru\5603' /v 000 /d secret /f
mkdir -p "$c/kelvaro"
rm -f "$options_ini" # the default options

state() { # every file of the drive but the program's own folder, and the registry parts used
  (cd "$c" && find . -path ./kelvaro -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
  "$wine" reg export 'HKCU\Software\Microsoft' "C:\\kelvaro\\hkcu.reg" /y >/dev/null 2>&1
  tr -d '\0' < "$c/kelvaro/hkcu.reg"
  "$wine" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Memory Management' 2>/dev/null
}

# --- 1. Analyze ----------------------------------------------------------------------------------
"$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/kelvaro-cli.exe" --version >/dev/null 2>&1 # copies the programs
before=$(state)
"$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/kelvaro-cli.exe" --analyze > "$sandbox/analyze.out" 2>/dev/null
check "the Analyze run completes" '[ $? = 0 ]'
check "the Analyze run changes nothing" '[ "$(state)" = "$before" ]'
check "the Analyze run reports the cookie" \
  'grep -qF "[SIMULATED] [IE & AOL Cookies] File \"${win[cookies]}\\e2e@kelvaro.test.txt\" has been removed successfully." "$sandbox/analyze.out"'
for line in "[IE Typed URLs] Cleared typed URL \"url1\"." "[IE AutoComplete Passwords] Cleared encrypted password \"KE2E\"." \
            "[OS Run History] Removed history item \"MRUList\"." "[OS Find History] Removed history item \"5603\"." \
            "[OS Clipboard] Clipboard has been cleared." \
            "[Clear System SWAP] Your SWAP file will be cleared on next system reboot." \
            "[IE Hidden INDEX.DAT] Cleared file \"${win[cookies]}\\index.dat\"."; do
  check "the Analyze run says what the cleanup does: $line" 'tr -d "\r" < "$sandbox/analyze.out" | grep -qxF "[SIMULATED] $line"'
done

# --- 2. /clean ------------------------------------------------------------------------------------
expected=(
"[IE & AOL Cookies] File \"${win[cookies]}\\e2e@kelvaro.test.txt\" has been removed successfully."
"[IE & AOL Cookies] IE & AOL cookies have been cleaned."
"[IE Browser History] File \"${win[history]}\\kelvaro-e2e\\visit.dat\" has been removed successfully."
"[IE Browser History] Directory \"${win[history]}\\kelvaro-e2e\" has been removed successfully."
"[IE Browser History] IE Browser History has been cleaned."
"[IE Temporary Internet Files] File \"${win[cache]}\\kelvaro-e2e.htm\" has been removed successfully."
"[IE Temporary Internet Files] IE Temporary Internet Files have been cleaned."
"[IE Hidden INDEX.DAT] File \"${win[cookies]}\\index.dat\" will be deleted on next system reboot."
"[IE Hidden INDEX.DAT] Cleared file \"${win[temp]}\\index.dat\"."
"[IE Hidden INDEX.DAT] IE Hidden INDEX.DAT files have been cleaned."
"[IE Typed URLs] Cleared typed URL \"url1\"."
"[IE Typed URLs] IE Typed URLs have been cleaned."
"[IE Visited URLs] IE Visited URLs have been cleaned."
"[IE AutoComplete Forms] IE AutoComplete Forms have been cleaned."
"[IE AutoComplete Passwords] Cleared encrypted password \"KE2E\"."
"[IE AutoComplete Passwords] IE AutoComplete Passwords have been cleaned."
"[OS Temporary Files] File \"${win[temp]}\\index.dat\" has been removed successfully."
"[OS Temporary Files] OS Temporary Files have been cleaned."
"[Recycle Bin] File \"C:\\RECYCLER\\S-1-5-21-1000\\Dc1.txt\" has been securely removed successfully."
"[Recycle Bin] File \"C:\\\$Recycle.Bin\\S-1-5-21-1000\\\$RKE2E.txt\" has been securely removed successfully."
"[Recycle Bin] Recycle Bin has been cleared."
"[OS Recent Documents] File \"${win[recent]}\\kelvaro-e2e.lnk\" has been removed successfully."
"[OS Recent Documents] OS Recent Documents have been cleaned."
"[OS Run History] Removed history item \"a\"."
"[OS Run History] Removed history item \"MRUList\"."
"[OS Run History] OS Run History has been cleaned."
"[OS Clipboard] Clipboard has been cleared."
"[OS Find History] Removed history item \"5603\"."
"[OS Find History] OS Find History has been cleaned."
"[Clear System SWAP] Your SWAP file will be cleared on next system reboot."
"[Clear Registry Backups] File \"C:\\windows\\Sysbckup\\rb000.cab\" securely deleted successfully."
"[Clear Registry Backups] Registry backups have been cleared.")
log_lines() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }
rm -f "$c/kelvaro/Log.txt" "$c/kelvaro/release"
cp "$bin/holdfile.exe" "$c/kelvaro/"
"$wine" 'C:\kelvaro\holdfile.exe' "${win[cookies]}\\index.dat" 'C:\kelvaro\release' > "$sandbox/hold.out" 2>/dev/null &
holder=$!
for i in $(seq 1 50); do grep -q holding "$sandbox/hold.out" 2>/dev/null && break; sleep 0.2; done
kelvaro_start "$sandbox" "$bin/kelvaro.exe" /clean
kelvaro_window || exit 1
for i in $(seq 1 200); do log_lines | grep -qF "[Clear Registry Backups] Registry backups have been cleared." && break; sleep 0.3; done
sleep 2
kelvaro_stop
touch "$c/kelvaro/release"; wait $holder 2>/dev/null
log_lines > "$sandbox/clean.log"
# The lines of these cleaners that name the traces, and their summaries, in the run's order.
mine=$(grep -E '^\[(IE|OS|Recycle Bin|Clear|Outlook)' "$sandbox/clean.log" |
       grep -E 'e2e|KE2E|url1|"a"|MRUList|5603|Dc1|rb000|index\.dat"|have been|has been cleaned|has been cleared|will be cleared|Clipboard')
check "Log.txt holds the exact lines in order" '[ "$mine" = "$(printf "%s\n" "${expected[@]}")" ]'
[ "$mine" = "$(printf "%s\n" "${expected[@]}")" ] || diff <(printf "%s\n" "${expected[@]}") <(echo "$mine")
for gone in "${win[cookies]}\\e2e@kelvaro.test.txt" "${win[history]}\\kelvaro-e2e" "${win[cache]}\\kelvaro-e2e.htm" \
            "${win[temp]}\\index.dat" "${win[recent]}\\kelvaro-e2e.lnk" 'C:\RECYCLER\S-1-5-21-1000\Dc1.txt' \
            'C:\$Recycle.Bin\S-1-5-21-1000\$RKE2E.txt' 'C:\windows\Sysbckup\rb000.cab'; do
  check "gone: $gone" '[ ! -e "$(unix "$gone")" ]'
done
check "a held INDEX.DAT is scheduled for the next start" \
  '"$wine" reg query "HKLM\\System\\CurrentControlSet\\Control\\Session Manager" /v PendingFileRenameOperations 2>/dev/null | grep -qi "INetCookies.index.dat"'
check "kept: the Recycle Bin's own files and per-user folders" \
  '[ -f "$c/RECYCLER/INFO2" ] && [ -f "$c/RECYCLER/S-1-5-21-1000/INFO2" ] && [ -f "$c/\$Recycle.Bin/S-1-5-21-1000/desktop.ini" ]'
check "kept: the Outlook nickname cache (off by default)" '[ -f "$(unix "${win[outlook]}")/kelvaro-e2e.nk2" ]'
check "the typed URL is gone" '! "$wine" reg query "HKCU\\Software\\Microsoft\\Internet Explorer\\TypedURLs" /v url1 >/dev/null 2>&1'
check "the run history is gone" '! "$wine" reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU" /v MRUList >/dev/null 2>&1'
check "the find history is gone" '! "$wine" reg query "HKCU\\Software\\Microsoft\\Search Assistant\\ACMru\\5603" >/dev/null 2>&1'
check "the swap file is marked" \
  '"$wine" reg query "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Memory Management" /v ClearPageFileAtShutdown 2>/dev/null | grep -q 0x1'

e2e_result
