#!/usr/bin/env bash
# The demo: builds Kelvaro, makes a throw-away sandbox prefix (build/demo-sandbox) holding the
# traces a Windows user leaves behind - for every built-in cleaner and for a few bundled plugins -
# then runs `kelvaro-cli --analyze` and `kelvaro-cli --clean` in it, and shows what was found and
# what is left of the traces (nothing). Everything happens inside the sandbox; nothing of the host
# is touched. --no-build skips the set-up and the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != "--no-build" ]; then
  "$root/scripts/setup-deps.sh"
  "$root/scripts/build.sh"
fi
bin=$root/build/x64/bin
sandbox=$root/build/demo-sandbox
source "$root/scripts/lib/seed.sh"

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
say "A fresh sandbox prefix: $sandbox"
[ -d "$sandbox/prefix" ] && { eval "$("$root/scripts/sandbox.sh" env "$sandbox")"; wineserver -k 2>/dev/null || true; }
rm -rf "$sandbox"
"$root/scripts/sandbox.sh" create "$sandbox" >/dev/null
"$root/scripts/sandbox.sh" check "$sandbox"
eval "$("$root/scripts/sandbox.sh" env "$sandbox")"
wine=$KELVARO_WINE
wineserver -p60 </dev/null >/dev/null 2>&1 || true
c=$WINEPREFIX/drive_c
user=$(kelvaro_user)
U="C:\\users\\$user" u="$c/users/$user"
A="$u/AppData/Roaming" L="$u/AppData/Local" PF="$c/Program Files" T="$u/Temp"

# The program folder, as the installer lays it out.
mkdir -p "$c/kelvaro/Plugins"
cp "$bin/kelvaro-cli.exe" "$bin/kv.exe" "$c/kelvaro/"
cp "$bin/Plugins/"*.plugin "$c/kelvaro/Plugins/"

# --- The traces ---------------------------------------------------------------------------------
traces=() # every file and folder seeded, as host paths
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${2:-trace}" > "$1"; traces+=("$1"); }
say "Seeding traces"
# Internet Explorer
put "$L/Microsoft/Windows/INetCookies/kim@news.example.txt" "SID 31d4d96e407aad42 news.example/ 1536"
put "$L/Microsoft/Windows/History/History.IE5/MSHist012026121420261215/visits.dat" "Visited: kim@https://news.example/"
put "$L/Microsoft/Windows/INetCache/IE/K3J8D2QX/article[1].htm" "<html>cached page</html>"
put "$L/Microsoft/Windows/INetCache/IE/K3J8D2QX/logo[1].png" "PNG"
put "$T/index.dat" "Client UrlCache MMF Ver 5.2"
kelvaro_reg add 'HKCU\Software\Microsoft\Internet Explorer\TypedURLs' /v url1 /d 'https://news.example/' /f
kelvaro_reg add 'HKCU\Software\Microsoft\Internet Explorer\TypedURLs' /v url2 /d 'https://bank.example/login' /f
kelvaro_reg add 'HKCU\Software\Microsoft\Internet Explorer\IntelliForms\SPW' /v 8F1A2C /d x /f
# Windows
put "$T/~DF3A1B.tmp" "temporary"
put "$T/setup-log/install.log" "installer log"
mkdir -p "$c/\$Recycle.Bin/S-1-5-21-1000"; echo ini > "$c/\$Recycle.Bin/S-1-5-21-1000/desktop.ini"
put "$c/\$Recycle.Bin/S-1-5-21-1000/\$RKL2P9Q.docx" "deleted letter"
put "$c/\$Recycle.Bin/S-1-5-21-1000/\$IKL2P9Q.docx" "deleted letter's name"
put "$A/Microsoft/Windows/Recent/Letter to the bank.docx.lnk" "shortcut"
put "$A/Microsoft/Windows/Recent/Holiday photos.lnk" "shortcut"
put "$A/Microsoft/Outlook/Outlook.nk2" "nicknames"
put "$c/windows/Sysbckup/rb001.cab" "registry backup"
kelvaro_reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' /v a /d 'regedit\1' /f
kelvaro_reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' /v b /d '\\fileserver\private\1' /f
kelvaro_reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' /v MRUList /d ba /f
kelvaro_reg add 'HKCU\Software\Microsoft\Search Assistant\ACMru\5603' /v 000 /d 'salary 2026' /f
# The whole-drive sweep: thumbnails, ScanDisk leftovers, backups
put "$u/Documents/Holiday/Thumbs.db" "thumbnails"
put "$u/Documents/Letter to the bank.bak" "backup"
put "$c/FOUND.000/FILE0000.CHK" "fragment"
put "$u/Documents/report.tmp" "temporary"
# Other browsers
put "$A/Mozilla/Firefox/Profiles/k1m2.default/cookies.txt" ".news.example TRUE / FALSE 0 sid 31d4"
put "$A/Mozilla/Firefox/Profiles/k1m2.default/history.dat" "// <!-- <mdb:mork:z v=\"1.4\"/> -->"
put "$A/Mozilla/Firefox/Profiles/k1m2.default/formhistory.dat" "form history"
put "$A/Mozilla/Firefox/Profiles/k1m2.default/signons2.txt" "#2d"
put "$A/Mozilla/Firefox/Profiles/k1m2.default/Cache/0A1B2C3Dd01" "cached"
put "$PF/Opera/profile/cookies4.dat" "opera cookies"
put "$PF/Opera/profile/global.dat" "opera history"
put "$PF/Opera/profile/vlink4.dat" "visited links"
put "$PF/Opera/profile/opera.dir" "typed"
put "$PF/Opera/profile/wand.dat" "passwords"
put "$PF/Opera/profile/cache4/opr00001.htm" "cached"
mkdir -p "$PF/Opera/profiles"
printf '[User Prefs]\r\nHome URL=about:blank\r\n[Personal Info]\r\nFirst name=Kim\r\nE-mail=kim@mail.example\r\n' > "$PF/Opera/profiles/opera6.ini"
put "$A/Netscape/Navigator/Profiles/default/cookies.txt" "netscape cookies"
put "$A/Netscape/Navigator/Profiles/default/history.dat" "netscape history"
# Messengers
put "$PF/Yahoo!/Messenger/Profiles/kim/Archive/Messages/alex/20261214-kim.dat" "chat"
put "$A/ICQLite/HistoryDB/12345678.dat" "chat"
put "$PF/Trillian/users/default/logs/ICQ/alex.log" "chat"
put "$u/My Documents/AIMLogger/kim/IM Logs/alex.html" "chat"
put "$u/My Documents/MSN Logs/alex.xml" "<Log/>"
kelvaro_reg add 'HKCU\Software\Microsoft\MSNMessenger\PerPassportSettings\1234567' /v MessageLogPath /d "$U\\My Documents\\MSN Logs" /f
# A Chrome profile with two profiles; its cookies are rows of a database, which stays
CH="$L/Google/Chrome/User Data"
for p in Default "Profile 7"; do
  put "$CH/$p/History" "SQLite format 3"
  put "$CH/$p/Visited Links" "links"
  put "$CH/$p/Cache/Cache_Data/f_000001" "cached"
  put "$CH/$p/Code Cache/js/index" "code cache"
  put "$CH/$p/Sessions/Session_13350000000000000" "tabs"
  echo '{}' > "$CH/$p/Preferences"          # never removed
  echo '{"roots":{}}' > "$CH/$p/Bookmarks"  # never removed
  mkdir -p "$CH/$p/Network"
  sqlite3 "$CH/$p/Network/Cookies" "CREATE TABLE cookies (host_key TEXT, name TEXT, value TEXT);
    INSERT INTO cookies VALUES ('.news.example', 'SID', '31d4d96e407aad42')"
done
echo "  ${#traces[@]} files, and registry entries for typed URLs, passwords, run and search history, a messenger account"

# The options: every cleaner on but the time stamps (they change every file of the drive and remove
# nothing) and today's browsers' saved passwords (the user turns that one on, and confirms).
on=()
for k in "${KELVARO_CLEANER_OPTIONS[@]}"; do
  case $k in chkClearDateTimeStamp|chkClearBrowserPasswords) ;; *) on+=("$k") ;; esac
done
kelvaro_options "$(kelvaro_options_file)" "${on[@]}"

cli() { (cd "$c/kelvaro" && "$wine" 'C:\kelvaro\kelvaro-cli.exe' "$@"); }
echo "  options: every cleaner but the time stamps and the saved passwords"

# --- Analyze, then clean -------------------------------------------------------------------------
say "kelvaro-cli --analyze (changes nothing)"
cli --analyze > "$sandbox/analyze.txt" 2> "$sandbox/analyze.err" || true
tr -d '\r' < "$sandbox/analyze.txt" | grep -v 'has been cleaned\|have been cleaned' | sed 's/^/  /'
tr -d '\r' < "$sandbox/analyze.err" | sed 's/^/  /'
missing=0; for t in "${traces[@]}"; do [ -e "$t" ] || missing=$((missing+1)); done
echo "  traces still there after Analyze: $(( ${#traces[@]} - missing )) of ${#traces[@]}"

say "kelvaro-cli --clean"
cli --clean > "$sandbox/clean.txt" 2> "$sandbox/clean.err" || true
tr -d '\r' < "$sandbox/clean.txt" | sed 's/^/  /'
tr -d '\r' < "$sandbox/clean.err" | sed 's/^/  /'

say "What is left of the traces"
left=0
for t in "${traces[@]}"; do
  if [ -e "$t" ]; then echo "  left: ${t#$c/}"; left=$((left+1)); fi
done
regleft() { # KEY [VALUE]: a registry trace that is still there
  if "$wine" reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1; then echo "  left in the registry: $1 ${2:-}"; left=$((left+1)); fi
}
regleft 'HKCU\Software\Microsoft\Internet Explorer\TypedURLs' url1
regleft 'HKCU\Software\Microsoft\Internet Explorer\IntelliForms\SPW' 8F1A2C
regleft 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU' MRUList
regleft 'HKCU\Software\Microsoft\Search Assistant\ACMru\5603'
grep -q 'Personal Info' "$PF/Opera/profiles/opera6.ini" && { echo "  left: Opera's [Personal Info]"; left=$((left+1)); }
for p in Default "Profile 7"; do
  rows=$(sqlite3 "$CH/$p/Network/Cookies" 'SELECT count(*) FROM cookies')
  [ "$rows" = 0 ] || { echo "  left: $rows cookie(s) in Chrome's $p"; left=$((left+1)); }
done
[ -f "$CH/Default/Bookmarks" ] && echo "  kept, as it should be: Chrome's Bookmarks and the cookie database itself"
"$root/scripts/sandbox.sh" check "$sandbox"
wineserver -k 2>/dev/null || true
if [ $left = 0 ]; then
  echo "  Nothing of the ${#traces[@]} traces is left. Log.txt: $c/kelvaro/Log.txt"
else
  echo "  $left traces are left"; exit 1
fi
