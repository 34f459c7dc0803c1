#!/usr/bin/env bash
# The 64-bit installer in a sandbox of its own, as a user runs it silently:
# 1. "setup.exe /S" installs the programs, plugins and help into the user's programs folder, the
#    Start-menu shortcuts and the Add/Remove Programs entry; every file the About box names is
#    among them;
# 2. kelvaro-cli --clean from the installed place removes a listed temp item (every cleaner off)
#    and writes Log.txt there;
# 3. "uninstall.exe /S" leaves only the user's settings and Log.txt; "/S /PURGE" leaves nothing.
set -u
src=$1 build=$2 setup=$3
sandbox=$build/installer-sandbox
[ -s "$setup" ] || { echo "FAIL: no installer $setup"; exit 1; }
source "$src/tests/lib/e2e.sh"
e2e_sandbox "$sandbox"
wineserver -p30 </dev/null >/dev/null 2>&1 || true

user=$(kelvaro_user)
dir="$c/users/$user/AppData/Local/Programs/Kelvaro" D="C:\\users\\$user\\AppData\\Local\\Programs\\Kelvaro"
menu="$c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kelvaro"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro'
version=$(basename "$setup" | sed -n 's/^Kelvaro-\(.*\)-x64-setup\.exe$/\1/p')
mkdir -p "$c/setup" && cp "$setup" "$c/setup/setup.exe"
value() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
install() { (cd "$c/setup" && "$wine" 'C:\setup\setup.exe' /S >/dev/null 2>&1); }
uninstall() { # the uninstaller runs from a copy of itself; wait for it to take itself away
  (cd "$c" && "$wine" "$D\\uninstall.exe" /S "$@" >/dev/null 2>&1)
  for i in $(seq 1 120); do [ -e "$dir/uninstall.exe" ] || break; sleep 0.5; done
  sleep 1
}

# --- 1. Install --------------------------------------------------------------------------------
install; code=$?
check "setup /S exits 0 (got $code)" '[ $code = 0 ]'
for f in kelvaro.exe kelvaro-cli.exe kv.exe plugin-tool.exe Kelvaro.chm uninstall.exe; do
  check "installed: $f" '[ -s "$dir/$f" ]'
done
# The About box shows the installed program's copyright and comments (its version resource): every
# file they name is installed too (and so goes with the uninstaller, below).
about=$(x86_64-w64-mingw32-strings -el "$dir/kelvaro.exe" | grep -A1 -x -e LegalCopyright -e Comments |
        grep -v -x -e LegalCopyright -e Comments -e --)
named=$(printf '%s\n' "$about" |
        grep -oP '[\w-]+\.(chm|md|txt|html?|rtf|pdf)\b|\b(LICENSE|LICENCE|COPYING|README)\b(?!\.)' | sort -u)
check "About names where to read more ($(echo $about))" '[ -n "$named" ]'
for f in $named; do
  check "installed: $f, which About names" '[ -s "$dir/$f" ]'
done
bundled=$(ls "$src/data/plugins"/*.ini | wc -l)
check "installed: the $bundled bundled plugins" '[ "$(ls "$dir/Plugins"/*.plugin 2>/dev/null | wc -l)" = "$bundled" ]'
check "Start-menu shortcuts" '[ -f "$menu/Kelvaro.lnk" ] && [ -f "$menu/Kelvaro Help.lnk" ] && [ -f "$menu/Uninstall Kelvaro.lnk" ]'
check "Add/Remove Programs: DisplayName" '[ "$(value DisplayName)" = Kelvaro ]'
check "Add/Remove Programs: DisplayVersion $version" '[ -n "$version" ] && [ "$(value DisplayVersion)" = "$version" ]'
check "Add/Remove Programs: Publisher" '[ -n "$(value Publisher)" ]'
check "Add/Remove Programs: UninstallString" '[ "$(value UninstallString)" = "\"$D\\uninstall.exe\"" ]'
size=$(value EstimatedSize)
check "Add/Remove Programs: EstimatedSize in KB ($size)" '[ -n "$size" ] && [ $((size)) -gt 100 ]'

# --- 2. A cleanup from the installed place -------------------------------------------------------
mkdir -p "$c/e2e"; echo trace > "$c/e2e/trace.tmp"; echo keep > "$c/e2e/keep.txt"
options_file=$(kelvaro_options_file)
kelvaro_options "$options_file"
kelvaro_shred_list "$options_file" files 'C:\e2e\trace.tmp'
printf '[Settings]\r\nTotalFreedMB=0\r\n' > "$dir/Kelvaro.ini" # the user's own settings beside the program
(cd "$c" && "$wine" "$D\\kelvaro-cli.exe" --clean > "$sandbox/clean.out" 2>/dev/null); code=$?
check "kelvaro-cli --clean from the installed place exits 0 (got $code)" '[ $code = 0 ]'
check "the listed item is gone" '[ ! -e "$c/e2e/trace.tmp" ]'
check "and nothing else" '[ -f "$c/e2e/keep.txt" ]'
check "Log.txt is written beside the installed program" 'grep -q "trace.tmp" "$dir/Log.txt"'

# --- 3. Uninstall ---------------------------------------------------------------------------------
kelvaro_reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Kelvaro /d "$D\\kelvaro.exe" /f
uninstall
left=$(cd "$dir" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
check "uninstall keeps only the settings and Log.txt (left: $left)" '[ "$left" = "./Kelvaro.ini ./Log.txt " ]'
check "uninstall removes the Start-menu folder" '[ ! -e "$menu" ]'
check "uninstall removes the Add/Remove Programs entry" '! "$wine" reg query "$key" >/dev/null 2>&1'
check "uninstall removes the start-with-Windows value" \
  '! "$wine" reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" /v Kelvaro >/dev/null 2>&1'
check "uninstall keeps the options file" '[ -f "$options_file" ]'

install
printf '[Settings]\r\n' > "$c/windows/Kelvaro.ini" # where an older set-up kept the options
check "a second install keeps the settings" 'grep -q TotalFreedMB "$dir/Kelvaro.ini" && [ -s "$dir/kelvaro.exe" ]'
uninstall /PURGE
check "uninstall /PURGE leaves nothing" '[ ! -e "$dir" ]'
check "and takes the options file and its folder too" '[ ! -e "$(dirname "$options_file")" ]'
check "and an older set-up's options file in the Windows folder" '[ ! -e "$c/windows/Kelvaro.ini" ]'

e2e_host_check
wineserver -k 2>/dev/null || true
e2e_result "installer"
