#!/usr/bin/env bash
# On-disk proof that kv overwrites a file's data where it lies on the storage - not what reading
# the file back through its name would show, but the physical blocks themselves.
#
#   kv_ondisk_test.sh WINE_RUN SANDBOX KV_EXE
#
# A file full of a marker string is written into drive D: of the sandbox, its blocks are located
# with filefrag (FIEMAP) and read straight from the block device with O_DIRECT: the marker must be
# there before kv runs and gone after, and the blocks must then hold kv's random last pass. A
# control file deleted plainly first shows that a delete alone leaves the data on this storage
# (no discard zeroing the blocks), so the check after kv means something.
#
# Two places are tried: the device behind the sandbox's drive D:, and an ext4 image made for the
# test, loop-mounted (without discard) inside drive D:, whose file is fragmented on purpose and
# whose whole device is searched afterwards. Each place that can be looked at must pass; if
# neither can (not root, no readable block device, no loop devices, filefrag unsupported), the
# test says why and exits 77, which ctest reports as skipped. It never passes without looking.
set -u
wine_run=$1 sandbox=$2 kv=$3
SKIP=77
token=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
work=$sandbox/drives/d/kv-ondisk-$token
img=$sandbox/kv-ondisk-$token.img
loopdev=
why=
reasons=()
failed=0 proven=0

cleanup() {
  if mountpoint -q "$work/disk" 2>/dev/null; then umount "$work/disk" 2>/dev/null || umount -l "$work/disk"; fi
  [ -n "$loopdev" ] && losetup -d "$loopdev" 2>/dev/null
  rm -rf "$work" "$img"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failed=1; return 1; }

# fill FILE MARKER BYTES: FILE holds MARKER over and over.
fill() { yes "$2" | tr -d '\n' | head -c "$3" > "$1"; }

# extents FILE: prints "block_size start length" for each physical extent of FILE, or fails.
extents() {
  local out
  out=$(filefrag -v "$1" 2>&1) || { why="filefrag cannot map $1: $out"; return 1; }
  if grep -Eq 'unknown_loc|delalloc|inline|encoded|data_inline' <<<"$out"; then
    why="the file's data has no plain location on disk: $out"; return 1
  fi
  awk '/blocks of [0-9]+ bytes/ { match($0, /blocks of [0-9]+ bytes/); split(substr($0, RSTART, RLENGTH), w, " "); bs = w[3] }
       /^ *[0-9]+:/ { gsub(/\.\.|:/, " "); print bs, $4, $6 }' <<<"$out"
}

# raw DEVICE EXTENTS: the extents' bytes, read from the device past the page cache.
raw() {
  local bs start len
  while read -r bs start len; do
    dd if="$1" bs="$bs" skip="$start" count="$len" iflag=direct status=none || return 1
  done <<<"$2"
}

found() { raw "$1" "$2" | grep -qaF "$3"; }   # found DEVICE EXTENTS MARKER

# prove DIR WINDIR DEVICE WHOLE: 0 when proven, 1 when kv failed the proof, 77 when this storage
# cannot show it (reason in $why). WHOLE=1 also searches the whole device for the marker.
prove() {
  local dir=$1 windir=$2 dev=$3 whole=$4
  local control=$dir/control.dat secret=$dir/secret.dat
  local cmark="KV-CONTROL-$token-" marker="KV-ONDISK-SECRET-$token-"
  local ext rc

  dd if="$dev" of=/dev/null bs=4096 count=1 iflag=direct status=none 2>/dev/null ||
    { why="cannot read $dev directly: $(dd if="$dev" of=/dev/null bs=4096 count=1 iflag=direct 2>&1 | head -1)"; return $SKIP; }

  fill "$control" "$cmark" 262144 && sync
  ext=$(extents "$control") || return $SKIP
  found "$dev" "$ext" "$cmark" ||
    { why="the marker of a file just written is not in the blocks filefrag reports for it on $dev"; return $SKIP; }
  rm "$control" && sync
  found "$dev" "$ext" "$cmark" ||
    { why="a plain delete already clears the blocks on $dev (discard?), so it cannot show what kv does"; return $SKIP; }
  echo "  control: a plainly deleted file's marker stays in its blocks on $dev"

  # More than one of kv's 1.5 MiB writes, and not a whole number of blocks: past the data, the
  # last block holds zeros that kv overwrites too.
  local size=$((2097152 + 1234)) bytes slack packed nonzero
  fill "$secret" "$marker" $size && sync
  ext=$(extents "$secret") || return $SKIP
  bytes=$(awk '{n += $1 * $3} END {print n}' <<<"$ext")
  slack=$((bytes - size))
  echo "  secret.dat: $(wc -l <<<"$ext") extent(s) at blocks $(awk '{printf "%s+%s ", $2, $3}' <<<"$ext")of $(head -1 <<<"$ext" | cut -d' ' -f1) bytes"
  found "$dev" "$ext" "$marker" || { fail "the marker is not in secret.dat's blocks before kv ran: the test cannot see"; return 1; }
  nonzero=$(raw "$dev" "$ext" | tail -c "$slack" | tr -d '\0' | wc -c)
  [ "$nonzero" = 0 ] || { fail "the $slack bytes past the end of the data are not zeros before kv ran"; return 1; }
  echo "  before kv: the marker is in those blocks, and the $slack bytes past the data are zeros"

  "$wine_run" --sandbox "$sandbox" "$kv" -p 3 -s -q -x "$windir\\secret.dat"
  rc=$?
  sync
  [ $rc = 0 ] || fail "kv exited $rc"
  [ -z "$(ls -A "$dir" | grep -v '^lost+found$')" ] || fail "the folder is not empty after kv: $(ls -A "$dir")"
  if found "$dev" "$ext" "$marker"; then fail "the marker is still in secret.dat's blocks on $dev"; return 1; fi
  echo "  after kv: the marker is gone from those blocks"
  packed=$(raw "$dev" "$ext" | gzip -1 -c | wc -c)
  [ $((packed * 100)) -ge $((bytes * 99)) ] ||
    { fail "the blocks do not hold random data after kv ($bytes bytes pack to $packed)"; return 1; }
  echo "  after kv: the blocks hold random data ($bytes bytes do not compress: $packed)"
  nonzero=$(raw "$dev" "$ext" | tail -c "$slack" | tr -d '\0' | wc -c)
  [ $((nonzero * 10)) -ge $((slack * 9)) ] ||
    { fail "the $slack bytes past the end of the data were not overwritten ($nonzero not zero)"; return 1; }
  echo "  after kv: the $slack bytes past the end of the data were overwritten too"
  if [ "$whole" = 1 ]; then
    if dd if="$dev" bs=1M iflag=direct status=none | grep -qaF "$marker"; then
      fail "the marker is still somewhere on $dev"; return 1
    fi
    echo "  after kv: the marker is nowhere on $dev"
  fi
  [ $failed = 0 ] || return 1
}

record() { # record PLACE RESULT
  case $2 in
    0) proven=1; echo "PASS: $1" ;;
    $SKIP) reasons+=("$1: $why"); echo "cannot look: $1: $why" ;;
    *) failed=1; echo "FAILED: $1" ;;
  esac
}

[ "$(id -u)" = 0 ] || { echo "SKIP: raw block reads need root"; exit $SKIP; }
# The sandbox is made on first use; drive D: must be its drives/d folder.
"$wine_run" --sandbox "$sandbox" "$kv" -h >/dev/null || { echo "FAIL: kv -h does not run"; exit 1; }
[ "$(realpath "$sandbox/prefix/dosdevices/d:")" = "$(realpath "$sandbox/drives/d")" ] ||
  { echo "FAIL: drive D: of the sandbox is not $sandbox/drives/d"; exit 1; }
mkdir -p "$work"
windir="D:\\$(basename "$work")"

# 1. The storage behind the sandbox itself.
dev=$(findmnt -no SOURCE -T "$work")
echo "device of $work: $dev ($(findmnt -no FSTYPE,OPTIONS -T "$work"))"
if [ -b "$dev" ]; then
  prove "$work" "$windir" "$dev" 0; record "$dev" $?
else
  reasons+=("$dev: not a block device"); echo "cannot look: $dev is not a block device"
fi

# 2. An ext4 image of our own, fragmented so that the file has several extents.
mnt=$work/disk
setup_image() {
  local out
  out=$(truncate -s 64M "$img" 2>&1 && mkfs.ext4 -q -F -m 0 -b 4096 "$img" 2>&1) || { why="mkfs.ext4: $out"; return 1; }
  loopdev=$(losetup -f --show "$img" 2>&1) || { why="losetup: $loopdev"; loopdev=; return 1; }
  mkdir -p "$mnt"
  out=$(mount -o nodiscard "$loopdev" "$mnt" 2>&1) || { why="mount: $out"; return 1; }
  # Leave only 128 KiB holes free: every other small file goes and a filler takes the rest (with
  # the clusters ext4 keeps in reserve released, or the file would fit whole in those).
  local i avail
  echo 0 > "/sys/fs/ext4/$(basename "$loopdev")/reserved_clusters" 2>/dev/null
  mkdir "$mnt/t"
  for i in $(seq 0 47); do head -c 131072 /dev/zero > "$mnt/f$i"; done
  sync
  avail=$(df -B1 --output=avail "$mnt" | tail -1)
  fallocate -l "$avail" "$mnt/filler" 2>/dev/null
  for i in $(seq 1 2 47); do rm "$mnt/f$i"; done
  sync
}
if setup_image; then
  echo "image: $img on $(findmnt -no SOURCE,FSTYPE,OPTIONS -T "$mnt/t")"
  prove "$mnt/t" "$windir\\disk\\t" "$(findmnt -no SOURCE -T "$mnt/t")" 1; record "image on $loopdev" $?
else
  reasons+=("image: $why"); echo "cannot look: image: $why"
fi

if [ $failed != 0 ]; then exit 1; fi
if [ $proven = 1 ]; then exit 0; fi
echo "SKIP: the raw blocks could not be read anywhere:"
printf '  %s\n' "${reasons[@]}"
exit $SKIP
