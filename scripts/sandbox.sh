#!/usr/bin/env bash
# Throw-away Wine prefix that cannot see the host's files.
#
#   scripts/sandbox.sh create DIR [--map X:=FOLDER[:TYPE]]...   make (or remake) a sandbox in DIR
#   scripts/sandbox.sh check  DIR                               fail unless every drive stays inside
#   scripts/sandbox.sh env    DIR                               print the environment to use it
#   scripts/sandbox.sh exec   DIR -- COMMAND...                 run COMMAND with that environment
#   scripts/sandbox.sh discard DIR                              stop its Wine and delete it
#
# A sandbox is DIR/prefix (the WINEPREFIX), DIR/home (HOME and the XDG folders, so Wine writes
# nothing into the real home) and DIR/drives (the folders behind extra drive letters). Drive Z:
# (Wine maps it to the host's /) is removed, and the profile folders that Wine links into $HOME
# become real empty folders. TYPE is one of hd, cdrom, network, floppy (default hd).
set -euo pipefail

die() { echo "sandbox: $*" >&2; exit 1; }

sandbox_env() {
  local dir; dir=$(realpath -m "$1")
  export WINEPREFIX="$dir/prefix"
  export HOME="$dir/home"
  export XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
  export XDG_CACHE_HOME="$dir/home/.cache" XDG_RUNTIME_DIR="$dir/home/.run"
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEARCH=win64
  export KELVARO_SANDBOX="$dir"
}

wine_bin() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else command -v wine64 || command -v wine; fi
}

# Every dosdevices entry must resolve inside the sandbox (or a folder mapped with --map, which
# create records in DIR/allowed). Anything else - above all the host's / - is a defect.
check() {
  local dir; dir=$(realpath -m "$1")
  local dev="$dir/prefix/dosdevices"
  [ -d "$dev" ] || die "no prefix in $dir"
  local allowed=("$dir")
  if [ -f "$dir/allowed" ]; then
    while IFS= read -r a; do [ -n "$a" ] && allowed+=("$a"); done < "$dir/allowed"
  fi
  local bad=0 entry target ok a
  for entry in "$dev"/*; do
    [ -L "$entry" ] || continue
    case "$(basename "$entry")" in [a-z]:) ;; *) continue ;; esac
    target=$(realpath -m "$entry")
    ok=0
    for a in "${allowed[@]}"; do
      case "$target/" in "$a"/*) ok=1 ;; esac
    done
    if [ "$target" = "/" ] || [ $ok = 0 ]; then
      echo "sandbox: drive $(basename "$entry") reaches $target, outside the sandbox" >&2
      bad=1
    fi
  done
  # No link under the user profile may lead out of the prefix either.
  while IFS= read -r entry; do
    target=$(realpath -m "$entry")
    case "$target/" in "$dir"/*) ;; *) echo "sandbox: $entry links to $target" >&2; bad=1 ;; esac
  done < <(find "$dir/prefix/drive_c/users" -type l 2>/dev/null)
  return $bad
}

create() {
  local dir="$1"; shift
  local maps=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --map) maps+=("$2"); shift 2 ;;
      *) die "unknown option $1" ;;
    esac
  done
  mkdir -p "$dir"
  dir=$(realpath "$dir")
  case "$dir" in /|/home|/root|/usr|/etc|/tmp) die "refusing to use $dir as a sandbox" ;; esac
  sandbox_env "$dir"
  local wine; wine=$(wine_bin)
  [ -n "$wine" ] || die "wine64 is not installed (scripts/setup-deps.sh installs it)"

  # Start from nothing: an old prefix may hold state from an earlier run.
  if [ -d "$WINEPREFIX" ]; then
    WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  rm -rf "$HOME" "$dir/drives" "$dir/allowed"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$dir/drives"
  chmod 700 "$XDG_RUNTIME_DIR"
  : > "$dir/allowed"

  timeout 180 "$wine" wineboot -i >/dev/null 2>&1 || die "wineboot failed"
  wineserver -w

  rm -f "$WINEPREFIX/dosdevices/z:" "$WINEPREFIX/dosdevices/z::"
  # Profile folders linked into $HOME become real, empty folders.
  while IFS= read -r link; do
    rm -f "$link" && mkdir -p "$link"
  done < <(find "$WINEPREFIX/drive_c/users" -type l)

  local regfile="$dir/home/sandbox.reg"
  {
    echo "REGEDIT4"
    echo
    echo "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]"
    echo "\"Managed\"=\"N\""
    echo "\"Decorated\"=\"Y\""
    echo
    echo "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]"
  } > "$regfile"
  local m letter rest folder type
  for m in "${maps[@]}"; do
    letter=$(echo "${m%%=*}" | tr 'A-Z' 'a-z')
    rest=${m#*=}
    folder=${rest%%:*}
    type=hd
    [ "$rest" != "$folder" ] && type=${rest#*:}
    case "$letter" in [d-y]:) ;; *) die "drive $letter cannot be mapped (use d: to y:)" ;; esac
    case "$letter" in z:) die "z: is never mapped" ;; esac
    mkdir -p "$folder"
    folder=$(realpath "$folder")
    [ "$folder" != "/" ] || die "refusing to map / as a drive"
    ln -sfn "$folder" "$WINEPREFIX/dosdevices/$letter"
    echo "$folder" >> "$dir/allowed"
    echo "\"$letter\"=\"$type\"" >> "$regfile"
  done
  # regedit reads a Windows path and no drive maps HOME, so import through drive C:.
  cp "$regfile" "$WINEPREFIX/drive_c/sandbox.reg"
  "$wine" regedit /S 'C:\sandbox.reg' >/dev/null 2>&1 || die "regedit failed"
  rm -f "$WINEPREFIX/drive_c/sandbox.reg"
  wineserver -k 2>/dev/null || true   # drive types take effect on the next server start
  wineserver -w 2>/dev/null || true

  check "$dir" || die "sandbox check failed"
  echo "$dir"
}

# A prefix takes most of a gigabyte; a test run makes one per end-to-end script, so each goes
# when its script has passed. Only a folder that is a sandbox is deleted.
discard() {
  local dir; dir=$(realpath -m "$1")
  [ -e "$dir" ] || return 0
  [ -d "$dir/prefix/dosdevices" ] || [ -d "$dir/home" ] || die "$dir is not a sandbox; not deleting it"
  if [ -d "$dir/prefix" ]; then
    WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$dir/prefix" wineserver -w 2>/dev/null || true
  fi
  rm -rf "$dir" "$dir.lock" "$dir.copy.lock"
}

cmd=${1:-}; shift || true
case "$cmd" in
  create) [ $# -ge 1 ] || die "usage: sandbox.sh create DIR [--map X:=FOLDER[:TYPE]]..."; create "$@" ;;
  check)  [ $# -eq 1 ] || die "usage: sandbox.sh check DIR"; check "$1" ;;
  env)    [ $# -eq 1 ] || die "usage: sandbox.sh env DIR"; sandbox_env "$1"
          for v in WINEPREFIX HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR WINEDLLOVERRIDES WINEDEBUG WINEARCH KELVARO_SANDBOX; do
            printf 'export %s=%q\n' "$v" "${!v}"; done ;;
  discard) [ $# -eq 1 ] || die "usage: sandbox.sh discard DIR"; discard "$1" ;;
  exec)   [ $# -ge 3 ] && [ "$2" = "--" ] || die "usage: sandbox.sh exec DIR -- COMMAND..."
          d=$1; shift 2; check "$d" || die "sandbox check failed"; sandbox_env "$d"; exec "$@" ;;
  *) die "usage: sandbox.sh create|check|env|exec|discard ..." ;;
esac
