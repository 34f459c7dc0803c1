#!/usr/bin/env bash
# kv under attack and under faults, on the sandbox's drive D:
#   1. links to a file: one inside a tree given to -s, one given as the path; under Wine they
#      look like plain files. The canary behind them keeps its bytes; the links stay, reported.
#   2. a disk that is full while kv overwrites (a small loop-mounted image, skipped where this
#      machine allows no mount): a file whose blocks exist is erased in place; one with holes
#      cannot be overwritten, is reported, and stays whole under its name.
#   3. kv killed mid-pass, at several moments: the file is either at its full length under its
#      own name or no longer under its name; never a shortened file with its name.
#
#   kv_faults_test.sh WINE_RUN SANDBOX KV_EXE
set -u
wine_run=$1 sandbox=$2 kv=$3
fails=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}
run_kv() { # run_kv ARGS...: sets rc and err
  err=$("$wine_run" --sandbox "$sandbox" "$kv" "$@" 2>&1 >/dev/null)
  rc=$?
}

"$wine_run" --sandbox "$sandbox" "$kv" -h >/dev/null || { echo "FAIL: kv -h does not run"; exit 1; }
name=kv-faults-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
base=$sandbox/drives/d/$name
win="D:\\$name"
mounted=
cleanup() { [ -n "$mounted" ] && umount "$mounted"; rm -rf "$base"; }
trap cleanup EXIT

# --- 1. links to a file -------------------------------------------------------------------------
mkdir -p "$base/outside" "$base/tree/sub"
printf 'canary bytes\n' > "$base/outside/canary.txt"
chmod 444 "$base/outside/canary.txt"   # kv would clear a read-only attribute first
echo own > "$base/tree/own.txt"
ln -s ../../outside/canary.txt "$base/tree/sub/link.txt"
ln -s outside/canary.txt "$base/filelink.txt"
for args in "-p 3 -s -q $win\\tree" "-p 3 -q $win\\filelink.txt"; do
  run_kv $args
  check "kv $args: exit 3 (a link left)" [ "$rc" = 3 ]
  check "kv $args: the link is reported" grep -q 'a link, left in place' <<<"$err"
  check "kv $args: the canary keeps its bytes" [ "$(cat "$base/outside/canary.txt")" = "canary bytes" ]
  check "kv $args: the canary stays read-only" [ "$(stat -c %a "$base/outside/canary.txt")" = 444 ]
done
check "the file beside the link is erased" [ ! -e "$base/tree/own.txt" ]
check "the links are still links" [ -L "$base/tree/sub/link.txt" ] && [ -L "$base/filelink.txt" ]

# --- 2. a full disk ---------------------------------------------------------------------------
disk=$base/disk
mkdir -p "$disk"
if truncate -s 4M "$base/disk.img" && mkfs.ext2 -q -F "$base/disk.img" >/dev/null 2>&1 &&
   mount -o loop "$base/disk.img" "$disk" 2>/dev/null; then
  mounted=$disk
  head -c 65536 /dev/urandom > "$disk/dense.bin"
  printf 'canary on the disk\n' > "$disk/canary.txt"
  truncate -s 1M "$disk/holes.bin"; printf 'data at the start' | dd of="$disk/holes.bin" conv=notrunc status=none
  dd if=/dev/zero of="$disk/filler" bs=4k status=none 2>/dev/null   # until the disk is full
  sync
  check "the disk is full" [ "$(df --output=avail -B1 "$disk" | tail -1 | tr -d ' ')" -lt 8192 ]
  run_kv -p 3 -q "$win\\disk\\dense.bin"
  check "full disk: a file with all its blocks is erased in place (exit 0)" [ "$rc" = 0 ] && [ ! -e "$disk/dense.bin" ]
  run_kv -p 3 -q "$win\\disk\\holes.bin"
  check "full disk: a file with holes is not erased (exit 3)" [ "$rc" = 3 ]
  check "full disk: the failure names the file" grep -q 'holes.bin' <<<"$err"
  check "full disk: the file stays under its name at its full length" [ "$(stat -c %s "$disk/holes.bin")" = 1048576 ]
  check "full disk: nothing else on the disk is touched" [ "$(cat "$disk/canary.txt")" = "canary on the disk" ]
  umount "$disk" && mounted=
else
  echo "skipped: this machine allows no loop mount (the full disk is not tried)"
fi

# --- 3. kv killed mid-pass ----------------------------------------------------------------------
# Killed once its first pass has reached the file's first bytes, right then and a little later.
size=$((16 * 1048576))
for delay in 0 0.3 1; do
  head -c $size /dev/urandom > "$base/big.bin"
  first=$(head -c 4096 "$base/big.bin" | md5sum)
  before=$(ls "$base")
  "$wine_run" --sandbox "$sandbox" "$kv" -p 35 -q "$win\\big.bin" >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 1 200); do
    [ "$(head -c 4096 "$base/big.bin" 2>/dev/null | md5sum)" != "$first" ] && break
    sleep 0.05
  done
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -e "$base/big.bin" ]; then
    check "killed ${delay}s into its passes: the file under its name keeps its length" [ "$(stat -c %s "$base/big.bin")" = $size ]
    check "killed ${delay}s into its passes: the overwrite had begun" [ "$(head -c 4096 "$base/big.bin" | md5sum)" != "$first" ]
  else
    echo "ok: killed ${delay}s into its passes: the file is no longer under its name"
  fi
  # whatever kv left under a random name goes now
  for f in $(ls "$base"); do grep -qx "$f" <<<"$before" || [ "$f" = big.bin ] || rm -f "$base/$f"; done
  rm -f "$base/big.bin"
done

[ $fails = 0 ] || { echo "$fails check(s) failed"; exit 1; }
