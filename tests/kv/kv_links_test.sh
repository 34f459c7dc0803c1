#!/usr/bin/env bash
# Symbolic links in a tree given to kv -s: what they point to is never touched.
#
#   kv_links_test.sh WINE_RUN SANDBOX KV_EXE
#
# Wine 8 cannot make links (CreateSymbolicLinkA reports success and makes nothing, junctions via
# FSCTL_SET_REPARSE_POINT fail with ERROR_NOT_SUPPORTED), so they are made here, on the Linux
# side, inside the sandbox's drive D:. Wine shows a Unix link to a folder as a reparse point, but
# would remove, delete or move its target instead of the link; kv leaves such a link in place,
# reports it and exits 3. (A Unix link to a file looks like a plain file to every Windows program
# under Wine, so it is not covered here.)
set -u
wine_run=$1 sandbox=$2 kv=$3
fails=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}
run_kv() { # run_kv WINPATH: sets rc and err
  err=$("$wine_run" --sandbox "$sandbox" "$kv" -p 1 -s -q "$1" 2>&1 >/dev/null)
  rc=$?
}

"$wine_run" --sandbox "$sandbox" "$kv" -h >/dev/null || { echo "FAIL: kv -h does not run"; exit 1; }
name=kv-links-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
base=$sandbox/drives/d/$name
win="D:\\$name"
trap 'rm -rf "$base"' EXIT

mkdir -p "$base/outside" "$base/emptytarget" "$base/tree/sub"
echo canary > "$base/outside/canary.txt"
echo a > "$base/tree/a.txt"
echo b > "$base/tree/sub/b.txt"
ln -s ../outside "$base/tree/link"               # a target with a file in it
ln -s "$base/emptytarget" "$base/tree/sub/empty"  # an empty target: removing it would succeed
ln -s outside "$base/toplink"

run_kv "$win\\tree"
check "a tree with links: exit 3 (links left)" [ "$rc" = 3 ]
check "each link is reported" [ "$(grep -c 'a link, left in place' <<<"$err")" = 2 ]
check "the files beside the links are erased" [ ! -e "$base/tree/a.txt" ] && [ ! -e "$base/tree/sub/b.txt" ]
check "the links are still links to their targets" \
  [ "$(readlink "$base/tree/link")" = ../outside ] && [ "$(readlink "$base/tree/sub/empty")" = "$base/emptytarget" ]
check "the tree holds only the links" [ "$(cd "$base/tree" && find . | sort | tr '\n' ' ')" = ". ./link ./sub ./sub/empty " ]
check "the canary behind a link is untouched" [ "$(cat "$base/outside/canary.txt")" = canary ]
check "the empty folder behind a link is still there" [ -d "$base/emptytarget" ] && [ ! -L "$base/emptytarget" ]

run_kv "$win\\toplink"
check "a link given as the path: exit 3" [ "$rc" = 3 ]
check "a link given as the path is left" [ "$(readlink "$base/toplink")" = outside ]
check "the canary behind it is untouched" [ "$(ls "$base/outside")" = canary.txt ] && [ "$(cat "$base/outside/canary.txt")" = canary ]

[ $fails = 0 ] || { echo "$fails check(s) failed"; exit 1; }
