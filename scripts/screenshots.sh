#!/usr/bin/env bash
# Saves pictures of Kelvaro's six pages and of the status window during a run to docs/screenshots,
# from the real program in a sandbox of its own under a virtual display; then the six pages at
# 150 % and 200 % (dpi150-*, dpi200-*) and four pages in a larger window (large-*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 2400x1800x24" "$0" "$@"; fi
[ -n "${KELVARO_NO_BUILD:-}" ] || "$root/scripts/build.sh" >/dev/null # set it to take the programs as built
source "$root/scripts/lib/drive.sh"
sandbox="$root/build/shots-sandbox"
out="$root/docs/screenshots"
mkdir -p "$out"
rm -rf "$sandbox"
"$root/scripts/sandbox.sh" create "$sandbox" >/dev/null
eval "$("$root/scripts/sandbox.sh" env "$sandbox")"
c="$WINEPREFIX/drive_c"
wine=/usr/lib/wine/wine64; [ -x "$wine" ] || wine=$(command -v wine64)

# Something to show: a few entries in the shredder lists, and a folder of many files so that the
# status window stays up for a moment.
mkdir -p "$c/Shred/Old letters" "$c/Shred/Many"
for i in $(seq 1 3000); do echo "$i" > "$c/Shred/Many/file$i.tmp"; done
for f in tax-2019.xls diary.doc passwords.txt; do echo x > "$c/Shred/$f"; done
ini="$c/users/$(ls "$c/users" | grep -vx Public | head -1)/AppData/Roaming/Kelvaro/Kelvaro.ini" # the options file
mkdir -p "$(dirname "$ini")"
cat > "$ini" <<'INI'
[Settings]
trackEraseLevel_Position=8
lblCurrent_Caption=(currently selected 11 passes for each file)
[Settings.FilesToErase_Items]
Count=3
Item0=C:\Shred\tax-2019.xls
Item1=C:\Shred\diary.doc
Item2=C:\Shred\passwords.txt
[Settings.DirectoriesToErase_Items]
Count=2
Item0=C:\Shred\Old letters
Item1=C:\Shred\Many
[Settings.NeverRemove_Items]
Count=2
Item0=C:\users\Public\Documents\Thesis
Item1=C:\users\Public\Documents\Tax returns\2023.pdf
INI

kelvaro_start "$sandbox" "$root/build/x64/bin/kelvaro.exe"
kelvaro_window
names=(home settings file-shredder advanced email plugins)
for page in 0 1 2 3 4 5; do
  # Page p is shown by the panel with index 5 - p, whose header is the p-th from the top.
  kelvaro_click $(kelvaro_nav_xy $page)
  sleep 0.6
  kelvaro_shot "$out/$page-${names[$page]}.png"
done
kelvaro_click $(kelvaro_nav_xy 0)
kelvaro_click $KELVARO_BTN_QUICKCLEAN
sleep 1.2
kelvaro_shot "$out/6-status-during-run.png"
for i in $(seq 1 100); do grep -q 'Many"' "$c/kelvaro/Log.txt" 2>/dev/null && break; sleep 0.3; done
sleep 1
kelvaro_shot "$out/7-home-after-run.png"

# A larger window (its stored place): the lists and texts take the room.
kelvaro_stop
sed -i -e '/^NormPos/d' -e '/^MinMaxPos/d' "$ini"
sed -i '0,/^\[Settings\]/s/^\[Settings\].*/[Settings]\nNormPos=0,0,1200,860/' "$ini"
kelvaro_start "$sandbox" "$root/build/x64/bin/kelvaro.exe"
kelvaro_window
for page in 0 1 2 5; do
  kelvaro_click $(kelvaro_nav_xy_at $page 860)
  sleep 0.6
  kelvaro_shot "$out/large-$page-${names[$page]}.png"
done
kelvaro_stop

# The pages at 150 % and 200 %: Ctrl+Tab walks them (the mouse would need scaled places).
for dpi in 144 192; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  sed -i -e '/^NormPos/d' -e '/^MinMaxPos/d' "$ini" # the size the window starts with
  kelvaro_start "$sandbox" "$root/build/x64/bin/kelvaro.exe"
  kelvaro_window
  for page in 0 1 2 3 4 5; do
    kelvaro_shot "$out/dpi$((dpi * 100 / 96))-$page-${names[$page]}.png"
    xdotool key ctrl+Tab
    sleep 0.8
  done
  kelvaro_stop
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
ls "$out"
