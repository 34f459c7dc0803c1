#!/usr/bin/env bash
# Cleaning today's browsers under Wine: kelvaro-cli --clean with the cookies, history and temporary
# Internet files boxes and the Google Chrome and Mozilla Firefox boxes checked (every other box
# off) over a large Chrome profile and a large Firefox profile at their Windows places, against the
# floor on an identical copy as deep in the same sandbox prefix (C:\floor\USER for C:\users\USER):
# the same files removed with the same safe delete by the removal bench's minimal loop
# (bench_removal_floor.exe --safe: FindFirstFileExA, each file opened as itself, its way checked,
# marked for deletion and closed, RemoveDirectoryA), and the same SQLite statements Kelvaro runs on
# places.sqlite run by the sqlite3 shell natively.
#
#   bench/browsers/run.sh [RUNS [--bleachbit]]   default best of 3 runs
#
# The profiles (made once with the sqlite3 shell, in the tables the cleaners read):
#   Chrome "Default": Preferences, History (25,000 urls, 100,000 visits), Cache\Cache_Data with
#   20,000 files of 2 KiB. Chrome's history goes as a whole file, its cache as a folder.
#   Firefox (profiles.ini, one profile): places.sqlite in write-ahead-log mode with 100,000
#   places, one visit each, 1,000 of them bookmarked; the cleanup deletes the visits and the
#   99,000 places no bookmark holds, resets the rest and tidies moz_origins.
# Kelvaro's time is the wall time of kelvaro-cli --clean less that of kelvaro-cli --version (Wine's
# start of a process, best of the runs); the floor's is the loop's own time plus the sqlite3
# shell's wall time plus one native unlink (Chrome's History file: the loop takes folders only).
# Goal: at most 1.3 times the floor. Beside the wall times, each side's CPU time (its processes'
# and Wine's server's, less its start), which a busy machine swings less. The same loop with a
# bare DeleteFileA (one more run) shows what the safe delete costs under Wine. One more run, the
# Firefox history alone, shows how much of Kelvaro's time went on places.sqlite (the rest is the
# 20,000 files), and a minimal program running the same statements by the same SQLite under Wine
# (bench_browsers_sql.exe) shows how much of that is Wine's.
#
# With --bleachbit, Debian's bleachbit (if installed) and kelvaro-cli also clean the profiles that
# the real chromium and firefox-esr make for the tests (see the end of this script).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
with_bleachbit=${2:-}
bin=$root/build/x64/bin
sandbox=$root/build/x64/bench-browsers-sandbox
for exe in kelvaro-cli bench_removal_floor bench_browsers_sql bench_browsers_cache; do
  [ -f "$bin/$exe.exe" ] || { echo "build first: ninja -C build/x64 $exe" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 shell (apt-get install sqlite3)" >&2; exit 1; }
if [ ! -d "$sandbox/prefix/dosdevices" ]; then
  "$root/scripts/sandbox.sh" create "$sandbox" >/dev/null
fi
"$root/scripts/sandbox.sh" check "$sandbox" || { echo "the sandbox can see the host" >&2; exit 1; }
wine_run() { "$root/scripts/wine-run.sh" --sandbox "$sandbox" "$@"; }
source "$root/scripts/lib/seed.sh"
c=$sandbox/prefix/drive_c
user=$(ls "$c/users" | grep -vx Public | head -1)
home=$c/users/$user
options_ini=$home/AppData/Roaming/Kelvaro/Kelvaro.ini

# --- The profiles, made once ---------------------------------------------------------------------
template=$sandbox/template
if [ "$(cat "$template/done" 2>/dev/null)" != 1 ]; then
  rm -rf "$template"
  chrome=$template/chrome/Default
  mkdir -p "$chrome/Cache/Cache_Data"
  echo '{"profile":{"info_cache":{"Default":{"name":"Person 1"}}}}' > "$template/chrome/Local State"
  echo '{"profile":{"name":"Person 1"}}' > "$chrome/Preferences"
  head -c $(( 20000 * 2048 )) /dev/urandom |
    (cd "$chrome/Cache/Cache_Data" && split -b 2048 -a 6 -d - f_)
  sqlite3 "$chrome/History" <<'SQL'
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR,
  visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL,
  last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT, url INTEGER NOT NULL, visit_time INTEGER NOT NULL,
  from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL, segment_id INTEGER, visit_duration INTEGER DEFAULT 0 NOT NULL);
INSERT INTO meta VALUES ('version', '67'), ('last_compatible_version', '16'), ('mmap_status', '-1');
-- Tables every History of today has, left empty here.
CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL, url_id INTEGER NOT NULL, term LONGVARCHAR NOT NULL,
  normalized_term LONGVARCHAR NOT NULL);
CREATE TABLE segments (id INTEGER PRIMARY KEY, name VARCHAR, url_id INTEGER NON NULL);
CREATE TABLE segment_usage (id INTEGER PRIMARY KEY, segment_id INTEGER NOT NULL, time_slot INTEGER NOT NULL,
  visit_count INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE downloads (id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, current_path LONGVARCHAR NOT NULL,
  target_path LONGVARCHAR NOT NULL, start_time INTEGER NOT NULL, received_bytes INTEGER NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, url LONGVARCHAR NOT NULL,
  PRIMARY KEY (id, chain_index));
CREATE INDEX urls_url_index ON urls (url);
CREATE INDEX visits_url_index ON visits (url);
CREATE INDEX visits_time_index ON visits (visit_time);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000)
INSERT INTO urls(id, url, title, visit_count, typed_count, last_visit_time)
  SELECT i, 'https://site' || (i % 900) || '.example.com/page/' || i, 'Page ' || i, 4, i % 10 = 0, 13300000000000000 + i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO visits(url, visit_time, transition) SELECT (i - 1) % 25000 + 1, 13300000000000000 + i, 805306368 FROM n;
SQL
  ff=$template/firefox/Profiles/bench.default-release
  mkdir -p "$ff"
  printf '[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/bench.default-release\r\nDefault=1\r\n\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n' \
    > "$template/firefox/profiles.ini"
  echo '// Mozilla User Preferences' > "$ff/prefs.js"
  sqlite3 "$ff/places.sqlite" <<'SQL' >/dev/null
PRAGMA page_size = 32768;
PRAGMA journal_mode = WAL;
CREATE TABLE moz_origins (id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT NOT NULL, frecency INTEGER NOT NULL, UNIQUE (prefix, host));
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR,
  visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL,
  frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL,
  url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url TEXT, site_name TEXT,
  origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER,
  recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER,
  visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER,
  position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER,
  guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);
CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER,
  content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0,
  dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_inputhistory (place_id INTEGER NOT NULL, input LONGVARCHAR NOT NULL, use_count INTEGER,
  PRIMARY KEY (place_id, input));
CREATE TABLE moz_meta (key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;
CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id INTEGER, post_data TEXT);
CREATE INDEX moz_places_url_hashindex ON moz_places (url_hash);
CREATE INDEX moz_places_hostindex ON moz_places (rev_host);
CREATE INDEX moz_places_visitcount ON moz_places (visit_count);
CREATE INDEX moz_places_frecencyindex ON moz_places (frecency);
CREATE INDEX moz_places_lastvisitdateindex ON moz_places (last_visit_date);
CREATE UNIQUE INDEX moz_places_guid_uniqueindex ON moz_places (guid);
CREATE INDEX moz_places_originidindex ON moz_places (origin_id);
CREATE INDEX moz_historyvisits_placedateindex ON moz_historyvisits (place_id, visit_date);
CREATE INDEX moz_historyvisits_fromindex ON moz_historyvisits (from_visit);
CREATE INDEX moz_historyvisits_dateindex ON moz_historyvisits (visit_date);
CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);
CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900)
INSERT INTO moz_origins(id, prefix, host, frecency) SELECT i, 'https://', 'site' || i || '.example.org', 100 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO moz_places(id, url, title, rev_host, visit_count, typed, frecency, last_visit_date, guid, url_hash, origin_id)
  SELECT i, 'https://site' || (i % 900 + 1) || '.example.org/page/' || i, 'Page ' || i,
    'gro.elpmaxe.' || (i % 900 + 1) || 'etis.', 1, i % 10 = 0, 100, 1700000000000000 + i,
    printf('g%011d', i), i * 7919, i % 900 + 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO moz_historyvisits(place_id, visit_date, visit_type, source) SELECT i, 1700000000000000 + i, 1, 0 FROM n;
INSERT INTO moz_bookmarks(id, type, parent, position, title, guid) VALUES (1, 2, 0, 0, '', 'root________'),
  (2, 2, 1, 0, 'menu', 'menu________');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO moz_bookmarks(type, fk, parent, position, title, guid) SELECT 1, i * 100, 2, i - 1, 'Bookmark ' || i, printf('b%011d', i) FROM n;
UPDATE moz_places SET foreign_count = 1 WHERE id IN (SELECT fk FROM moz_bookmarks);
PRAGMA wal_checkpoint(TRUNCATE);
SQL
  echo 1 > "$template/done"
fi

# --- What each side runs -------------------------------------------------------------------------
# The statements Kelvaro's history cleaner makes on places.sqlite (the tables this profile has; the
# others are passed over, as Kelvaro passes them over), in the same frame: the quick check, secure
# delete, one immediate transaction, the log checkpointed and emptied. Normal delete (the
# default): no VACUUM.
floor_sql() {
  local kept='(SELECT fk FROM moz_bookmarks WHERE fk NOT NULL)'
  cat <<SQL
PRAGMA quick_check;
PRAGMA secure_delete = ON;
PRAGMA journal_mode;
BEGIN IMMEDIATE;
DELETE FROM "moz_historyvisits";
DELETE FROM "moz_inputhistory";
DELETE FROM "moz_annos" WHERE place_id NOT IN $kept;
DELETE FROM "moz_places" WHERE id NOT IN $kept AND id NOT IN (SELECT place_id FROM moz_keywords);
UPDATE "moz_places" SET visit_count = 0, last_visit_date = NULL, typed = 0;
DELETE FROM "moz_origins" WHERE id NOT IN (SELECT origin_id FROM moz_places);
COMMIT;
SELECT url FROM moz_places;
PRAGMA wal_checkpoint(TRUNCATE);
SQL
}

local_chrome=$home/AppData/Local/Google/Chrome/"User Data"
roaming_ff=$home/AppData/Roaming/Mozilla/Firefox
# The floor's copy lies as deep as Kelvaro's, under C:\floor\USER for C:\users\USER: under Wine
# each folder of a path costs a lookup at every open, and a shallower copy made the floor's loop
# about a quarter cheaper.
floor_home=$c/floor/$user
floor_chrome=$floor_home/AppData/Local/Google/Chrome/"User Data"
floor_ff=$floor_home/AppData/Roaming/Mozilla/Firefox
floor_win='C:\floor\'$user'\AppData'
fresh_kelvaro() {
  rm -rf "$local_chrome" "$roaming_ff" "$home/AppData/Local/Mozilla"
  mkdir -p "$(dirname "$local_chrome")" "$(dirname "$roaming_ff")"
  cp -a "$template/chrome" "$local_chrome"
  cp -a "$template/firefox" "$roaming_ff"
}
fresh_floor() {
  rm -rf "$c/floor"
  mkdir -p "$(dirname "$floor_chrome")" "$(dirname "$floor_ff")"
  cp -a "$template/chrome" "$floor_chrome"
  cp -a "$template/firefox" "$floor_ff"
}
now() { date +%s.%N; }
log=$c/kelvaro/Log.txt
# The CPU time of a step beside its wall time: that of this script's finished child processes and
# that of Wine's server, which opens and deletes the files for every Windows program. Waiting for
# a CPU costs none, so it swings less than the wall time when the machine is busy.
prefix=$(realpath "$sandbox/prefix")
server_ticks() {
  local p
  for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
    if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      awk '{ print $14 + $15 }' "/proc/$p/stat"
      return
    fi
  done
  echo 0
}
cpu_mark() { # sets CPU_MARK (seconds); `times` must run in this shell, not in a subshell
  times > "$sandbox/times"
  CPU_MARK=$(awk -v t="$(server_ticks)" -v hz="$(getconf CLK_TCK)" '
    function s(x) { split(x, a, /[ms]/); return a[1] * 60 + a[2] }
    NR == 2 { printf "%.3f", s($1) + s($2) + t / hz }' "$sandbox/times")
}
cpu_add() { # cpu_add ARRAY: appends the CPU seconds since the last cpu_mark, and marks again
  local from=$CPU_MARK seconds
  cpu_mark
  seconds=$(awk -v a="$from" -v b="$CPU_MARK" 'BEGIN { printf "%.3f", b - a }')
  eval "$1+=(\"\$seconds\")"
}

run_kelvaro() {
  local t0 t1
  cpu_mark
  t0=$(now)
  # Its lines go to a file, as a script's log would: Wine asks its server whether a character
  # device such as /dev/null is a console on every write the C runtime makes, a line each.
  wine_run "$bin/kelvaro-cli.exe" --clean >"$sandbox/clean.out" 2>"$sandbox/clean.err"
  t1=$(now)
  cpu_add kelvaro_cpu
  # What a cleanup must have done, or the time means nothing.
  local places
  places=$(sqlite3 "$roaming_ff/Profiles/bench.default-release/places.sqlite" 'SELECT count(*) FROM moz_places')
  if [ -e "$local_chrome/Default/Cache" ] || [ -e "$local_chrome/Default/History" ] || [ "$places" != 1000 ]; then
    echo "Kelvaro's run left the profiles uncleaned (places: $places):" >&2
    tr -d '\r' < "$log" | tail -20 >&2
    exit 1
  fi
  kelvaro+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
}
run_floor() {
  local t0 t1 seconds n state places
  cpu_mark
  wine_run "$bin/bench_removal_floor.exe" --safe "$floor_win\Local\Google\Chrome\User Data\Default\Cache" | tr -d '\r' > "$sandbox/floor.out"
  read -r seconds n state < "$sandbox/floor.out"
  [ "$n" = 20000 ] && [ "$state" = gone ] || { echo "floor: $n files removed, folder $state" >&2; exit 1; }
  t0=$(now)
  rm "$floor_chrome/Default/History"
  floor_sql | sqlite3 "$floor_ff/Profiles/bench.default-release/places.sqlite" >/dev/null
  t1=$(now)
  cpu_add floor_cpu
  places=$(sqlite3 "$floor_ff/Profiles/bench.default-release/places.sqlite" 'SELECT count(*) FROM moz_places')
  [ "$places" = 1000 ] || { echo "floor: $places places left" >&2; exit 1; }
  floor+=("$(awk -v l="$seconds" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", l + b - a }')")
  loop+=("$seconds")
  shell+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
}

# The options: the three kinds and the two browsers, nothing else.
kelvaro_options "$options_ini" chkClearCookies chkClearBrowserHistory chkClearTemporaryInternetFiles chkChrome chkFirefox
wine_run "$bin/kelvaro-cli.exe" --version >/dev/null 2>&1   # starts the server: no timing

best() { sort -n | head -1; }
start=() kelvaro=() floor=() loop=() shell=() start_cpu=() kelvaro_cpu=() floor_cpu=() floor_start_cpu=()
for r in $(seq "$runs"); do
  fresh_kelvaro
  fresh_floor
  sync
  cpu_mark
  t0=$(now); wine_run "$bin/kelvaro-cli.exe" --version >/dev/null; t1=$(now)
  cpu_add start_cpu
  start+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
  # The floor's program started on a folder that is not there: its own start, in CPU time.
  wine_run "$bin/bench_removal_floor.exe" --safe 'C:\no such folder' >/dev/null
  cpu_add floor_start_cpu
  for which in $( [ $((r % 2)) = 1 ] && echo "floor kelvaro" || echo "kelvaro floor"); do
    if [ "$which" = floor ]; then run_floor; else run_kelvaro; fi
  done
  echo "run $r: Wine's start ${start[-1]} s, Kelvaro ${kelvaro[-1]} s (wall), floor ${floor[-1]} s (loop ${loop[-1]} s + sqlite3 ${shell[-1]} s);" \
    "CPU: Kelvaro ${kelvaro_cpu[-1]} s, its start ${start_cpu[-1]} s, floor ${floor_cpu[-1]} s, its start ${floor_start_cpu[-1]} s"
done
# Where Kelvaro's time went: one more run on a fresh copy with the Firefox history alone (the
# places.sqlite rows), against the sqlite3 shell's part of the floor.
tr -d '\r' < "$log" > "$sandbox/clean-log.txt"
kelvaro_options "$options_ini" chkClearBrowserHistory chkFirefox
fresh_kelvaro
sync
t0=$(now); wine_run "$bin/kelvaro-cli.exe" --clean >"$sandbox/clean.out" 2>&1; t1=$(now)
firefox_alone=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
[ "$(sqlite3 "$roaming_ff/Profiles/bench.default-release/places.sqlite" 'SELECT count(*) FROM moz_places')" = 1000 ] ||
  { echo "the Firefox history run left the places" >&2; exit 1; }
kelvaro_options "$options_ini" chkClearCookies chkClearBrowserHistory chkClearTemporaryInternetFiles chkChrome chkFirefox
# The floor's loop with a bare DeleteFileA: what the safe delete costs under Wine.
fresh_floor
sync
read -r bare_loop _ < <(wine_run "$bin/bench_removal_floor.exe" "$floor_win\Local\Google\Chrome\User Data\Default\Cache" | tr -d '\r')
# The cache's files taken in turn by the floor's safe delete and by Kelvaro's removal contract in
# one process, so that the machine's load (which swings the runs above by a third from one minute
# to the next) falls on both alike.
rm -rf "$c/interleaved"
mkdir -p "$c/interleaved/Google/Chrome"
cp -a "$template/chrome" "$c/interleaved/Google/Chrome/User Data"
sync
read -r per_file_floor per_file_kelvaro < <(wine_run "$bin/bench_browsers_cache.exe" 'C:\interleaved' --interleaved | tr -d '\r')
rm -rf "$c/interleaved"
# And the same statements by the same SQLite under Wine, in a program that does nothing else.
fresh_floor
floor_sql > "$floor_home/places.sql"
sync
sql_wine=$(wine_run "$bin/bench_browsers_sql.exe" "$floor_win\Roaming\Mozilla\Firefox\Profiles\bench.default-release\places.sqlite" \
  "C:\\floor\\$user\\places.sql" | tr -d '\r')
[ "$(sqlite3 "$floor_ff/Profiles/bench.default-release/places.sqlite" 'SELECT count(*) FROM moz_places')" = 1000 ] ||
  { echo "the statements under Wine left the places" >&2; exit 1; }

w=$(printf '%s\n' "${start[@]}" | best)
k=$(printf '%s\n' "${kelvaro[@]}" | best)
f=$(printf '%s\n' "${floor[@]}" | best)
lines=$(wc -l < "$sandbox/clean-log.txt")
echo
echo "profiles: Chrome Default (20,000 cache files of 2 KiB, History of 100,000 visits), Firefox"
echo "  places.sqlite (100,000 places and visits, 1,000 bookmarked); best of $runs, on $(findmnt -no FSTYPE -T "$c") through Wine's C:"
awk -v t="$w" 'BEGIN { printf "%-58s %7.2f s\n", "Wine'"'"'s start (kelvaro-cli --version)", t }'
awk -v t="$k" -v w="$w" 'BEGIN { printf "%-58s %7.2f s\n", "Kelvaro (kelvaro-cli --clean, less Wine'"'"'s start)", t - w }'
awk -v t="$f" 'BEGIN { printf "%-58s %7.2f s\n", "floor (safe-delete loop under Wine + sqlite3 natively)", t }'
awk -v t="$firefox_alone" -v w="$w" -v s="$(printf '%s\n' "${shell[@]}" | best)" -v l="$(printf '%s\n' "${loop[@]}" | best)" -v q="$sql_wine" 'BEGIN {
  printf "  of which places.sqlite (Kelvaro with the Firefox history alone, one run) %.2f s against the sqlite3\n", t - w
  printf "  shell natively %.2f s and %.2f s by the same SQLite under Wine in a minimal program (one run);\n", s, q
  printf "  the floor'"'"'s removal loop (20,000 files) took %.2f s\n", l }'
awk -v f="$per_file_floor" -v k="$per_file_kelvaro" 'BEGIN {
  printf "  file by file in one process, in turn: the floor'"'"'s safe delete %.0f us, Kelvaro'"'"'s removal contract %.0f us (%.2f)\n", f, k, k / f }'
awk -v b="$bare_loop" 'BEGIN { printf "  (the same loop with a bare DeleteFileA, which follows a link to a file under Wine: %.2f s, one run)\n", b }'
preparing=$(grep -c '^[^-]* - Preparing to remove "' "$sandbox/clean-log.txt" || true)
echo "  Kelvaro's last timed run logged $lines lines; without its $preparing \"Preparing to remove\" lines of files"
echo "  (their times, to the second, show where the run went):"
grep -v '^[^-]* - Preparing to remove "' "$sandbox/clean-log.txt" | sed -e 's|^[0-9/]* ||' -e 's/^/    /'
awk -v k="$k" -v w="$w" -v f="$f" 'BEGIN { printf "ratio Kelvaro / floor: %.2f (goal: at most 1.30)\n", (k - w) / f }'
awk -v k="$(printf '%s\n' "${kelvaro_cpu[@]}" | best)" -v w="$(printf '%s\n' "${start_cpu[@]}" | best)" \
    -v f="$(printf '%s\n' "${floor_cpu[@]}" | best)" -v v="$(printf '%s\n' "${floor_start_cpu[@]}" | best)" 'BEGIN {
  printf "  in CPU time (the programs'"'"' and Wine'"'"'s server'"'"'s, each less its start): Kelvaro %.2f s, floor %.2f s, ratio %.2f\n", k - w, f - v, (k - w) / (f - v) }'
awk -v k="$k" -v w="$w" -v l="$(printf '%s\n' "${loop[@]}" | best)" -v q="$sql_wine" 'BEGIN {
  printf "  against the loop and the minimal SQLite program, both under Wine: %.2f\n", (k - w) / (l + q) }'

# --- BleachBit over the real profiles ----------------------------------------------------------
# The profiles the real chromium and firefox-esr make for the tests (make-profiles.sh: Chrome
# "Default" and "Profile 7", Edge, two Firefox profiles), cleaned by kelvaro-cli at their Windows
# places and by Debian's bleachbit at their Linux places under a throw-away HOME, each from a fresh
# copy, alternating which goes first, best of RUNS; Wine's start is taken off Kelvaro's time. The
# boxes and the options match: cookies, history, temporary Internet files, typed and visited URLs
# and forms of Chrome, Edge and Firefox; bleachbit's chromium and firefox cache, cookies, dom,
# form_history or forms, history or url_history, session and session_restore (it has no Edge
# cleaner on Linux). What each left is counted the same way on both sides.
if [ "$with_bleachbit" = --bleachbit ]; then
  command -v bleachbit >/dev/null || { echo "bleachbit is not installed"; exit 0; }
  real=$root/build/x64/browser-fixtures
  stamp=$(cat "$root/tests/fixtures/browsers/make-profiles.sh" "$root/tests/fixtures/browsers/site.py" | sha256sum | cut -c1-16)
  if [ "$(cat "$real/stamp" 2>/dev/null)" != "$stamp" ]; then
    "$root/tests/fixtures/browsers/make-profiles.sh" "$real/profiles"
    echo "$stamp" > "$real/stamp"
  fi
  real=$real/profiles
  bhome=$sandbox/bleachbit-home
  local_edge=$home/AppData/Local/Microsoft/Edge/"User Data"
  seed_kelvaro() {
    rm -rf "$local_chrome" "$local_edge" "$roaming_ff" "$home/AppData/Local/Mozilla"
    mkdir -p "$(dirname "$local_chrome")" "$(dirname "$local_edge")" "$roaming_ff/Profiles"
    cp -a "$real/chrome" "$local_chrome"
    cp -a "$real/edge" "$local_edge"
    cp -a "$real/firefox-a" "$roaming_ff/Profiles/a.default-release"
    cp -a "$real/firefox-b" "$roaming_ff/Profiles/b"
    printf '[Profile1]\r\nName=b\r\nIsRelative=1\r\nPath=Profiles/b\r\n\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/a.default-release\r\nDefault=1\r\n\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n' \
      > "$roaming_ff/profiles.ini"
  }
  seed_bleachbit() {
    rm -rf "$bhome"
    mkdir -p "$bhome/.config" "$bhome/.cache" "$bhome/.mozilla/firefox"
    cp -a "$real/chrome" "$bhome/.config/chromium"
    cp -a "$real/edge" "$bhome/.config/microsoft-edge"
    cp -a "$real/firefox-a" "$bhome/.mozilla/firefox/a.default-release"
    cp -a "$real/firefox-b" "$bhome/.mozilla/firefox/b"
    printf '[Profile1]\nName=b\nIsRelative=1\nPath=b\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=a.default-release\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n' \
      > "$bhome/.mozilla/firefox/profiles.ini"
  }
  # What a cleanup left under the folders given: cookie rows, history visits, form entries, cache files.
  count_rows() { sqlite3 "file:$1?immutable=1" "SELECT count(*) FROM $2" 2>/dev/null || echo 0; }
  left() {
    local cookies=0 history=0 forms=0 cache f
    while IFS= read -r -d '' f; do
      case "$(basename "$f")" in
        Cookies) cookies=$((cookies + $(count_rows "$f" cookies))) ;;
        cookies.sqlite) cookies=$((cookies + $(count_rows "$f" moz_cookies))) ;;
        History) history=$((history + $(count_rows "$f" visits))) ;;
        places.sqlite) history=$((history + $(count_rows "$f" moz_historyvisits))) ;;
        "Web Data") forms=$((forms + $(count_rows "$f" autofill))) ;;
        formhistory.sqlite) forms=$((forms + $(count_rows "$f" moz_formhistory))) ;;
      esac
    done < <(find "$@" -type f \( -name Cookies -o -name cookies.sqlite -o -name History -o -name places.sqlite \
               -o -name 'Web Data' -o -name formhistory.sqlite \) -print0 2>/dev/null)
    cache=$(find "$@" -type f \( -path '*/Cache/*' -o -path '*/Code Cache/*' -o -path '*/GPUCache/*' -o -path '*/cache2/*' \
              -o -path '*/startupCache/*' \) 2>/dev/null | wc -l)
    echo "cookies $cookies, history visits $history, form entries $forms, cache files $cache"
  }
  kelvaro_options "$options_ini" chkChrome chkEdge chkFirefox chkClearCookies chkClearBrowserHistory \
    chkClearTemporaryInternetFiles chkClearTypedURLs chkClearVisitedURLs chkClearAutoCompleteForms
  kelvaro_real=() bleachbit_real=() start_real=()
  for r in $(seq "$runs"); do
    seed_kelvaro
    seed_bleachbit
    [ "$r" = 1 ] && before=$(left "$local_chrome" "$local_edge" "$roaming_ff")
    sync
    t0=$(now); wine_run "$bin/kelvaro-cli.exe" --version >/dev/null; t1=$(now)
    start_real+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
    for which in $( [ $((r % 2)) = 1 ] && echo "bleachbit kelvaro" || echo "kelvaro bleachbit"); do
      t0=$(now)
      if [ "$which" = kelvaro ]; then
        wine_run "$bin/kelvaro-cli.exe" --clean >"$sandbox/real-clean.out" 2>&1
      else
        HOME=$bhome XDG_CONFIG_HOME=$bhome/.config XDG_CACHE_HOME=$bhome/.cache XDG_DATA_HOME=$bhome/.local/share \
          bleachbit --clean chromium.cache chromium.cookies chromium.dom chromium.form_history chromium.history \
          chromium.session firefox.cache firefox.cookies firefox.dom firefox.forms firefox.session_restore \
          firefox.url_history > "$sandbox/bleachbit.out" 2>&1 || true
      fi
      t1=$(now)
      if [ "$which" = kelvaro ]; then kelvaro_real+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
      else bleachbit_real+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"); fi
    done
    echo "real profiles, run $r: Wine's start ${start_real[-1]} s, Kelvaro ${kelvaro_real[-1]} s (wall), BleachBit ${bleachbit_real[-1]} s"
  done
  wr=$(printf '%s\n' "${start_real[@]}" | best)
  kr=$(printf '%s\n' "${kelvaro_real[@]}" | best)
  br=$(printf '%s\n' "${bleachbit_real[@]}" | best)
  echo
  echo "real profiles (made by chromium and firefox-esr: Chrome Default and Profile 7, Edge, two Firefox profiles); best of $runs"
  awk -v t="$kr" -v w="$wr" 'BEGIN { printf "%-58s %7.2f s\n", "Kelvaro (kelvaro-cli --clean, less Wine'"'"'s start)", t - w }'
  awk -v t="$br" 'BEGIN { printf "%-58s %7.2f s\n", "BleachBit (natively, throw-away HOME)", t }'
  awk -v k="$kr" -v w="$wr" -v b="$br" 'BEGIN { printf "ratio Kelvaro / BleachBit: %.2f (goal: at most 1.00)\n", (k - w) / b }'
  echo "  before:          $before"
  echo "  Kelvaro left:    $(left "$local_chrome" "$local_edge" "$roaming_ff" "$home/AppData/Local/Mozilla")"
  echo "  BleachBit left:  $(left "$bhome") (of it in Edge: $(left "$bhome/.config/microsoft-edge"))"
  echo "  BleachBit's summary:"
  grep -E '^(Disk space|Files deleted|Special operations|Errors)' "$sandbox/bleachbit.out" | sed 's/^/    /'
  rm -rf "$bhome"
fi
