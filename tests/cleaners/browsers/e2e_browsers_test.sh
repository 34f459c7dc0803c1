#!/usr/bin/env bash
# End to end: "kelvaro.exe /clean" in a sandbox of its own whose real profile folders hold
# Netscape, Opera and Firefox profiles and a Trillian log folder; Log.txt must hold exactly the
# cleaners' lines, and exactly the traces must be gone.
set -u
source "$1/tests/lib/e2e.sh"
e2e_begin "$1" "$2" e2e-browsers-sandbox --display

user=$(ls "$c/users" | grep -vx Public | head -1)
appdata="$c/users/$user/AppData/Roaming" pf="$c/Program Files"
A="C:\\users\\$user\\AppData\\Roaming" P='C:\Program Files'

# One profile per browser, one file per folder: the walk's order is then fixed.
mkdir -p "$appdata/Netscape/Navigator/Profiles/default" "$appdata/Mozilla/Firefox/Profiles/x1.default" \
         "$pf/Opera/profile" "$pf/Opera/profiles" "$pf/Trillian/users/default/logs/ICQ" "$c/kelvaro"
echo n > "$appdata/Netscape/Navigator/Profiles/default/Cookies.txt"
echo n > "$appdata/Netscape/Navigator/Profiles/default/bookmarks.html"
echo f > "$appdata/Mozilla/Firefox/Profiles/x1.default/cookies.txt"
echo f > "$appdata/Mozilla/Firefox/Profiles/x1.default/history.dat"
echo f > "$appdata/Mozilla/Firefox/Profiles/x1.default/prefs.js"
echo o > "$pf/Opera/profile/cookies4.dat"
printf '[User Prefs]\r\nHome URL=about:blank\r\n[Personal Info]\r\nFirst name=Kim\r\n' > "$pf/Opera/profiles/opera6.ini"
echo t > "$pf/Trillian/users/default/logs/ICQ/kim.log"

# The options file as the program stores it: the three browsers with three options, Trillian,
# and nothing else (above all no whole-drive sweep).
mkdir -p "$c/windows"
kelvaro_options "$options_ini" chkClearCookies chkClearBrowserHistory chkClearAutoCompleteForms chkClearTrillian \
  chkNetscape chkOpera chkFirefox

log_lines() { sed -e 's/\r$//' -e 's/^.* - //' "$c/kelvaro/Log.txt" 2>/dev/null; }
rm -f "$c/kelvaro/Log.txt"
kelvaro_start "$sandbox" "$bin/kelvaro.exe" /clean
kelvaro_window || exit 1
for i in $(seq 1 100); do log_lines | grep -q '^\[Kelvaro\] Cleanup complete: ' && break; sleep 0.3; done

N="$A\\Netscape\\Navigator\\Profiles\\default" F="$A\\Mozilla\\Firefox\\Profiles\\x1.default"
T="$P\\Trillian\\users\\default\\logs"
expected="Preparing to remove \"$N\\Cookies.txt\"...
[Netscape Cookies] File \"$N\\Cookies.txt\" has been removed successfully.
[Netscape Cookies] Netscape Navigator cookies have been cleaned.
Preparing to remove \"$P\\Opera\\profile\\cookies4.dat\"...
[Opera Cookies] File \"$P\\Opera\\profile\\cookies4.dat\" has been removed successfully.
[Opera Cookies] Opera cookies have been cleaned.
Preparing to remove \"$F\\cookies.txt\"...
[Mozilla Firefox Cookies] File \"$F\\cookies.txt\" has been removed successfully.
[Mozilla Firefox Cookies] Mozilla Firefox cookies have been cleaned.
[Netscape Browser History] Netscape Navigator browser history have been cleaned.
[Opera Browser History] Opera browser history has been cleaned.
Preparing to remove \"$F\\history.dat\"...
[Mozilla Firefox Browser History] File \"$F\\history.dat\" has been removed successfully.
[Mozilla Firefox History] Mozilla Firefox browser history has been cleaned.
[Netscape AutoComplete Forms] Netscape Navigator auto-complete forms have been cleaned.
[Opera AutoComplete Forms] Opera auto-complete forms have been cleaned.
[Mozilla Firefox AutoComplete Forms] Mozilla Firefox auto-complete forms have been cleaned.
Preparing to remove \"$T\\ICQ\\kim.log\"...
[Trillian Chat History] File \"$T\\ICQ\\kim.log\" securely deleted successfully.
Preparing to remove directory \"$T\\ICQ\"...
[Trillian Chat History] Directory \"$T\\ICQ\" removed successfully."
check "Log.txt holds exactly the cleaners' lines" '[ "$(log_lines | sed \$d)" = "$expected" ]'
[ "$(log_lines | sed \$d)" = "$expected" ] || diff <(echo "$expected") <(log_lines | sed \$d)
check "and then the run's summary" \
  'log_lines | tail -1 | grep -q "^\[Kelvaro\] Cleanup complete: [0-9.,]* MB freed, 6 items removed, 0 items left\.$"'
check "the traces are gone" '[ ! -e "$appdata/Netscape/Navigator/Profiles/default/Cookies.txt" ] &&
  [ ! -e "$appdata/Mozilla/Firefox/Profiles/x1.default/cookies.txt" ] &&
  [ ! -e "$appdata/Mozilla/Firefox/Profiles/x1.default/history.dat" ] && [ ! -e "$pf/Opera/profile/cookies4.dat" ] &&
  [ ! -e "$pf/Trillian/users/default/logs/ICQ" ]'
check "everything else stays" '[ -f "$appdata/Netscape/Navigator/Profiles/default/bookmarks.html" ] &&
  [ -f "$appdata/Mozilla/Firefox/Profiles/x1.default/prefs.js" ] && [ -d "$pf/Trillian/users/default/logs" ]'
check "opera6.ini lost only its Personal Info section" \
  '! grep -q "Personal Info\|First name" "$pf/Opera/profiles/opera6.ini" && grep -q "Home URL=about:blank" "$pf/Opera/profiles/opera6.ini"'
kelvaro_stop

e2e_result
