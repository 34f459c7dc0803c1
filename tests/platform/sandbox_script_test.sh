#!/usr/bin/env bash
# The sandbox check must refuse a prefix in which any drive letter, or any link under the
# profile, leads out of the sandbox; and accept one whose drives stay inside.
set -u
script=$1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fails=0; passes=0
expect() { # expect ok|refused DESCRIPTION
  local want=$1 what=$2 got=ok
  "$script" check "$tmp/sb" >/dev/null 2>&1 || got=refused
  if [ "$got" = "$want" ]; then passes=$((passes+1)); else echo "FAIL: $what: $got, expected $want"; fails=$((fails+1)); fi
}
mkdir -p "$tmp/sb/prefix/dosdevices" "$tmp/sb/prefix/drive_c/users/u" "$tmp/sb/drives/d"
ln -s ../drive_c "$tmp/sb/prefix/dosdevices/c:"
ln -s "$tmp/sb/drives/d" "$tmp/sb/prefix/dosdevices/d:"
expect ok "drives inside the sandbox"
ln -s / "$tmp/sb/prefix/dosdevices/z:"
expect refused "z: mapped to /"
rm "$tmp/sb/prefix/dosdevices/z:"
ln -s "$HOME" "$tmp/sb/prefix/dosdevices/y:"
expect refused "a drive mapped to the home folder"
rm "$tmp/sb/prefix/dosdevices/y:"
ln -s "$tmp/sb/../outside" "$tmp/sb/prefix/dosdevices/x:"
expect refused "a drive mapped next to the sandbox"
rm "$tmp/sb/prefix/dosdevices/x:"
ln -s "$HOME" "$tmp/sb/prefix/drive_c/users/u/Desktop"
expect refused "a profile folder linked into the home folder"
rm "$tmp/sb/prefix/drive_c/users/u/Desktop"
mkdir -p "$tmp/extra"; echo "$tmp/extra" > "$tmp/sb/allowed"
ln -s "$tmp/extra" "$tmp/sb/prefix/dosdevices/e:"
expect ok "a drive mapped to a folder given with --map"

# discard deletes a sandbox, and nothing that is not one.
mkdir -p "$tmp/plain"; echo keep > "$tmp/plain/file"
"$script" discard "$tmp/plain" >/dev/null 2>&1
if [ -f "$tmp/plain/file" ]; then passes=$((passes+1)); else echo "FAIL: discard deleted a folder that is no sandbox"; fails=$((fails+1)); fi
mkdir -p "$tmp/outside"; echo keep > "$tmp/outside/file"
ln -s "$tmp/outside" "$tmp/sb/prefix/dosdevices/f:"
if "$script" discard "$tmp/sb" && [ ! -e "$tmp/sb" ] && [ -f "$tmp/outside/file" ]; then passes=$((passes+1))
else echo "FAIL: discard did not delete the sandbox alone"; fails=$((fails+1)); fi
echo "$passes passed, $fails failed"
[ $fails = 0 ]
