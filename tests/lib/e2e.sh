# What the end-to-end scripts share (sourced): a fresh sandbox prefix of their own, the options
# seed (scripts/lib/seed.sh: kelvaro_options, kelvaro_list, ...), and a tally of their checks.
#
#   e2e_begin SRC BUILD NAME [--display]  a script's start: sets src, build, bin ($build/bin) and
#                                        sandbox ($build/NAME), then e2e_sandbox "$sandbox"; with
#                                        --display it stops unless there is a display and loads
#                                        the window-driving helpers (scripts/lib/drive.sh)
#   e2e_sandbox DIR [CREATE_OPTIONS...]  makes the sandbox DIR afresh (options as for
#                                        sandbox.sh create), stops unless it is closed to the
#                                        host, exports its Wine environment; sets c (its drive
#                                        C: as a host path), wine, and options_ini (the options
#                                        file, %AppData%\Kelvaro\Kelvaro.ini, as a host path; its
#                                        folder made); the sandbox is deleted when the script
#                                        passes (tests/lib/discard.sh)
#   check DESCRIPTION COMMAND            counts whether COMMAND (evaluated) succeeds; FAIL if not
#   e2e_host_check                       a check that the sandbox still reaches nothing of the host
#   e2e_result [LABEL]                   prints the tally; succeeds when nothing failed
_e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$_e2e_root/tests/lib/discard.sh"
source "$_e2e_root/scripts/lib/seed.sh"
fails=0; passes=0

check() { if eval "$2"; then passes=$((passes+1)); else echo "FAIL: $1"; fails=$((fails+1)); fi; }

e2e_sandbox() {
  local dir=$1; shift
  rm -rf "$dir"
  "$_e2e_root/scripts/sandbox.sh" create "$dir" "$@" >/dev/null || exit 1
  "$_e2e_root/scripts/sandbox.sh" check "$dir" || exit 1
  discard_sandbox_on_success "$dir"
  eval "$("$_e2e_root/scripts/sandbox.sh" env "$dir")"
  c="$WINEPREFIX/drive_c"
  options_ini="$c/users/$(ls "$c/users" | grep -vx Public | head -1)/AppData/Roaming/Kelvaro/Kelvaro.ini"
  mkdir -p "$(dirname "$options_ini")"
  wine=${KELVARO_WINE:-/usr/lib/wine/wine64}
  # Wine's first start in the new prefix (its server and background programs) happens here, as in
  # wine-run.sh, not alongside the first program a script checks.
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

e2e_begin() {
  src=$1 build=$2 bin=$2/bin sandbox=$2/$3
  if [ "${4:-}" = --display ]; then
    [ -n "${DISPLAY:-}" ] || { echo "needs a display (run under xvfb-run)"; exit 1; }
    source "$_e2e_root/scripts/lib/drive.sh"
  fi
  e2e_sandbox "$sandbox"
}

e2e_host_check() {
  "$_e2e_root/scripts/sandbox.sh" check "$KELVARO_SANDBOX" ||
    { echo "FAIL: the sandbox reached the host"; fails=$((fails+1)); }
}

e2e_result() {
  echo "${1:+$1: }$passes passed, $fails failed"
  [ $fails = 0 ]
}
