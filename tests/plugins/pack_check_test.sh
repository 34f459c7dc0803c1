#!/usr/bin/env bash
# Every shipped plugin passes "plugin-tool check --shipped", as its INI text and as the .plugin
# file the build made of it; and the tool's exit codes tell warnings from errors.
#   pack_check_test.sh WINE-RUN SANDBOX PLUGIN-TOOL.exe DATA-DIR PACK-DIR
set -u
wine_run=$1 sandbox=$2 tool=$3 data=$4 pack=$5
work="$sandbox/drives/d/pack-check"
rm -rf "$work"; mkdir -p "$work"
cp "$data"/*.ini "$pack"/*.plugin "$work/"
fails=0
run() { "$wine_run" --sandbox "$sandbox" "$tool" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
files=(); for f in "$work"/*.ini "$work"/*.plugin; do files+=("D:\\pack-check\\$(basename "$f")"); done
count=${#files[@]}
out=$(run check "${files[@]}" --shipped); rc=$?
if [ "$rc" -ne 0 ] || [ -n "$out" ]; then echo "FAIL: shipped plugins (exit $rc)"; echo "$out"; fails=$((fails+1)); fi
[ "$count" -ge 10 ] || { echo "FAIL: only $count plugin files"; fails=$((fails+1)); }

# Exit codes: 1 for warnings only, 2 for an error; encipher and decipher round-trip a file.
printf '[Information]\r\nName=W\r\n[Extra]\r\nk=v\r\n' > "$work/warn.ini"
printf '[Information]\r\nName=E\r\n[File/Folder]\r\nF=Source: %%AppData%%; Type: Folder; Action: DeleteAll; Pattern: *.*;\r\n' > "$work/error.ini"
run check 'D:\pack-check\warn.ini' >/dev/null; [ $? -eq 1 ] || { echo "FAIL: warnings give exit 1"; fails=$((fails+1)); }
out=$(run check 'D:\pack-check\error.ini'); rc=$?
[ $rc -eq 2 ] || { echo "FAIL: errors give exit 2"; fails=$((fails+1)); }
echo "$out" | grep -q '^D:\\pack-check\\error.ini(4): error: the program refuses this rule' || { echo "FAIL: line and text: $out"; fails=$((fails+1)); }
run encipher 'D:\pack-check\error.ini' 'D:\pack-check\error.plugin' && run decipher 'D:\pack-check\error.plugin' 'D:\pack-check\back.ini' \
  && cmp -s "$work/error.ini" "$work/back.ini" || { echo "FAIL: encipher/decipher round trip"; fails=$((fails+1)); }
cmp -s "$work/error.ini" "$work/error.plugin" && { echo "FAIL: encipher changed nothing"; fails=$((fails+1)); }
run check 'D:\pack-check\error.plugin' | grep -q 'error.plugin(4): error' || { echo "FAIL: check reads a .plugin"; fails=$((fails+1)); }
cp "$work/warn.ini" "$work/plain.plugin"
run check 'D:\pack-check\plain.plugin' | grep -q 'the file is plain text' || { echo "FAIL: a plain .plugin is named"; fails=$((fails+1)); }
run bogus >/dev/null 2>&1; [ $? -eq 2 ] || { echo "FAIL: usage error exit"; fails=$((fails+1)); }

rm -rf "$work"
[ $fails -eq 0 ] && echo "plugin pack: $count files pass" || exit 1
