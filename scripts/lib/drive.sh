# Functions for driving the real kelvaro.exe in a sandbox under an X display (sourced by the
# end-to-end test and the screenshot script). Needs DISPLAY, xdotool and ImageMagick's import.
#
#   kelvaro_start SANDBOX EXE [ARGS...]   start it in the background (sets KELVARO_PID)
#   kelvaro_window                        wait for the main window (sets KELVARO_WID)
#   kelvaro_click X Y                     click at client coordinates of the main window
#   kelvaro_shot FILE                     save a picture of the main window (and what is over it)
#   kelvaro_stop                          close the window and wait for the program to end

# Where the client area starts inside the X window (Wine's own frame and caption bar).
KELVARO_CLIENT_DX=${KELVARO_CLIENT_DX:-4}
KELVARO_CLIENT_DY=${KELVARO_CLIENT_DY:-23}
_drive_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

kelvaro_start() {
  local sandbox=$1 exe=$2; shift 2
  "$_drive_root/scripts/wine-run.sh" --sandbox "$sandbox" "$exe" "$@" >/dev/null 2>&1 &
  KELVARO_PID=$!
  KELVARO_SANDBOX_DIR=$sandbox
}

kelvaro_window() {
  local i
  KELVARO_WID=
  for i in $(seq 1 120); do
    KELVARO_WID=$(xdotool search --onlyvisible --name '^Kelvaro$' 2>/dev/null | head -1 || true)
    [ -n "$KELVARO_WID" ] && break
    sleep 0.5
  done
  [ -n "$KELVARO_WID" ] || { echo "kelvaro: no main window" >&2; return 1; }
  sleep 1.5 # first paint
}

kelvaro_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$KELVARO_WID")"
  KX=$X; KY=$Y; KW=$WIDTH; KH=$HEIGHT
}

kelvaro_click() {
  kelvaro_geometry
  xdotool mousemove $((KX + KELVARO_CLIENT_DX + $1)) $((KY + KELVARO_CLIENT_DY + $2)) click 1
  sleep 0.4
}

kelvaro_shot() {
  kelvaro_geometry
  import -window root -crop "${KW}x${KH}+${KX}+${KY}" +repage "$1"
}

kelvaro_stop() {
  [ -n "${KELVARO_WID:-}" ] && xdotool windowclose "$KELVARO_WID" 2>/dev/null
  local i
  for i in $(seq 1 40); do kill -0 "$KELVARO_PID" 2>/dev/null || break; sleep 0.25; done
  kill "$KELVARO_PID" 2>/dev/null || true
  wait "$KELVARO_PID" 2>/dev/null || true
}

# Client coordinates of things on the main window (at 96 DPI).
KELVARO_BTN_QUICKCLEAN="709 586"
KELVARO_BTN_ANALYZE="589 586"
# The centre of navigation header N (0 = Welcome ... 5 = Additional Plugins).
kelvaro_nav_xy() { echo "100 $((627 - (6 - $1) * 34))"; }

# Keys as the user types them, to whatever window has the keyboard focus: kelvaro_keys Tab Tab ctrl+Tab
kelvaro_keys() {
  local k
  for k in "$@"; do xdotool key "$k"; sleep 0.25; done
}

# Waits up to $1 seconds for the main window to have the keyboard focus back after a dialog over it
# closed, then lets the program take the activation. The virtual display has no window manager:
# when the dialog's window goes, X may give the focus to the root window, which Wine takes for a
# switch to another program, and no one activates the main window again. A user then clicks it;
# so does this, on the caption bar, when the focus has not come back in time.
kelvaro_wait_focus() {
  local i
  for i in $(seq 1 $((${1:-10} * 4))); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$KELVARO_WID" ] && break
    sleep 0.25
  done
  if [ "$(xdotool getwindowfocus 2>/dev/null)" != "$KELVARO_WID" ]; then
    kelvaro_geometry
    xdotool mousemove $((KX + KW / 2)) $((KY + 10)) click 1 mousemove $((KX + KW / 2)) $((KY + 300))
  fi
  sleep 0.5
}

# Presses the mouse on a control and lets go elsewhere: the control takes the focus, nothing is clicked.
kelvaro_focus_at() {
  kelvaro_geometry
  xdotool mousemove $((KX + KELVARO_CLIENT_DX + $1)) $((KY + KELVARO_CLIENT_DY + $2)) mousedown 1
  sleep 0.2
  xdotool mousemove $((KX + KELVARO_CLIENT_DX + $1)) $((KY + KELVARO_CLIENT_DY + $2 + 60)) mouseup 1
  sleep 0.3
}

# The colour "r g b" of the pixel at client coordinates X Y of the main window.
kelvaro_pixel() {
  kelvaro_geometry
  import -window root -crop "1x1+$((KX + KELVARO_CLIENT_DX + $1))+$((KY + KELVARO_CLIENT_DY + $2))" +repage png:- |
    convert png:- -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]\n' info:
}

# The number of the navigation header (0 = top) drawn as the active one, or -1.
kelvaro_active_nav() {
  local n r g b
  for n in 0 1 2 3 4 5; do
    read -r r g b < <(kelvaro_pixel 6 $(( $(kelvaro_nav_xy $n | cut -d' ' -f2) + 8 )))
    if [ "${r:-0}" -gt 235 ] && [ "${b:-255}" -lt 160 ]; then echo $n; return; fi
  done
  echo -1
}

# A visible window of the program by its exact title (sets WID_FOUND); waits up to $2 seconds.
kelvaro_find_window() {
  local i
  WID_FOUND=
  for i in $(seq 1 $((${2:-10} * 4))); do
    WID_FOUND=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$WID_FOUND" ] && return 0
    sleep 0.25
  done
  return 1
}

# Closes the main window as the user does (Alt+F4 with the window focused), so that it saves its
# options; falls back to kelvaro_stop when the program does not end.
kelvaro_close() {
  local i
  xdotool key alt+F4
  for i in $(seq 1 40); do kill -0 "$KELVARO_PID" 2>/dev/null || break; sleep 0.25; done
  kelvaro_stop
}

# The centre of navigation header N in a main window whose outer height is H (96 DPI).
kelvaro_nav_xy_at() { echo "100 $(( $2 - 677 + 627 - (6 - $1) * 34 ))"; }
